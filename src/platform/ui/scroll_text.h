// A long text read a few lines at a time: a Text (`view`, or else the object's own) shows
// `visibleLines` lines of `text` from the current first line, and a drag over the object (finger or
// mouse) or the mouse wheel scrolls it line by line. Showing whole lines keeps every drawn line
// inside the rect, so nothing needs clipping and the layout audit sees an ordinary text. Lines
// break only at "\n": scene data wraps its text.
//
// The object needs a UiRect and an Image that catches the pointer (the background); `view` is
// usually a child inset from it, which takes no pointer of its own. `thumb`, if set, is moved down
// its parent's rect as the text scrolls (a scroll bar's marker) and hidden while the whole text
// fits.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/ui/widgets.h"

namespace plat {

class ScrollText : public Component {
 public:
  std::string text;
  int visibleLines = 8;
  Ref<Text> view;
  ObjectRef thumb;

  int firstLine() const { return first_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // The last first line there is: the text's end at the rect's bottom.
  int lastFirstLine() const;
  void ScrollBy(int lines);
  void ScrollTo(int line);  // clamped to [0, lastFirstLine()]
  // Replaces the text and shows it from its first line.
  void SetText(const std::string& value);

  void OnCreated() override;
  void OnFrame() override;  // follows a drag
  static void Describe(TypeBuilder<ScrollText>& t);

 private:
  void Show();
  std::vector<std::string> lines_;
  int first_ = 0;
  float dragRest_ = 0;  // pixels dragged and not yet turned into a line
};

namespace ui {
// The mouse wheel at a screen point: the scroll text under it (or holding what is under it)
// scrolls `steps` notches, positive towards the start. False when there is none.
bool ScrollAt(Vec2 position, float steps);
}  // namespace ui

}  // namespace plat
