// UI widgets: canvas, rect transform, text, image, button, slider, and the event system's selected
// object. Drawing and pointer hit testing belong to the renderer; these hold the state and the
// behaviour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/ui/layout.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/ui_event.h"

namespace plat {

// Root of a UI tree: scales the layout from a reference resolution to the screen and fills the
// screen's safe area (setting "ui.safeArea").
class UiCanvas : public Component {
 public:
  Vec2 referenceSize{1280, 720};
  // 0 scales by the width ratio, 1 by the height ratio; between, a logarithmic blend of the two.
  float match = 1;
  // Canvases with a higher order draw above (and take the pointer before) lower ones.
  int sortOrder = 0;

  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  static void Describe(TypeBuilder<UiCanvas>& t);
};

// Position and size of a UI element relative to its parent's rectangle, in canvas units
// (platform/ui/layout.h). Rotation (about z) and scale are the object's own local transform.
class UiRect : public Component {
 public:
  Vec2 anchorLow{0.5f, 0.5f};
  Vec2 anchorHigh{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 placement;         // the pivot's offset from its anchor point
  Vec2 extent{100, 100};  // the size; on a stretched axis, what is added to the anchors' span
  // A panel opened over what lies beneath: it takes the pointer inside its rect, and the layout
  // audit does not count what it covers.
  bool modal = false;
  // Laid out against the whole screen rather than the parent (backgrounds, dimmers).
  bool ignoreSafeArea = false;
  // Neither drawn nor hit, children included, while the object stays active and its components
  // keep running (a screen that outlives its scene, away from it).
  bool hidden = false;

  // Width and height now, in canvas units.
  Vec2 RectSize() const;
  void SetSize(float width, float height) { extent = {width, height}; }
  void SetHidden(bool hide) { hidden = hide; }
  static void Describe(TypeBuilder<UiRect>& t);
};

class Text : public Component {
 public:
  std::string text;
  float fontSize = 24;
  Color color{1, 1, 1, 1};
  int alignment = 4;  // 0..8: rows top, middle, bottom; columns left, centre, right
  // A text too big for its rect is drawn smaller, down to this size, then cut with an ellipsis.
  float minFontSize = 12;

  static void Describe(TypeBuilder<Text>& t);
};

class Image : public Component {
 public:
  Sprite sprite;
  Color color{1, 1, 1, 1};
  bool catchesPointer = true;

  static void Describe(TypeBuilder<Image>& t);
};

class Button : public Component {
 public:
  bool clickable = true;
  UiEvent onClick;

  // A click the UI delivers: runs onClick when the button takes clicks.
  void OnClicked() override;
  void OnPointerPressed() override;
  bool TakesClicks() const;
  void Press();  // the same as a click, for bindings and the driver
  static void Describe(TypeBuilder<Button>& t);
};

// A value in [lowest, highest]; it draws nothing itself (a SliderBar shows it). With an Image that
// catches the pointer on its object, a pointer held on it sets the value from where it is along
// the rect (left edge: lowest), while `clickable`.
class Slider : public Component {
 public:
  float lowest = 0;
  float highest = 1;
  bool wholeSteps = false;
  bool clickable = true;
  UiEvent onChange;

  float value() const { return value_; }
  void SetValue(float v);  // clamped to [lowest, highest], rounded with wholeSteps
  float normalizedValue() const;
  void OnCreated() override;
  void OnFrame() override;  // follows a held pointer
  static void Describe(TypeBuilder<Slider>& t);

 private:
  void SetValueSilently(float v);
  float value_ = 0;
};

// The event system's state: the selected object and the pointer's notifications.
namespace ui {
// Drawn and taking the pointer: active in the hierarchy, with no hidden UiRect on it or above it.
bool Shown(const SceneObject& object);
// False for an object without a UiRect; a turned element gives its bounding box.
bool RectOnScreen(const SceneObject& object, ScreenRect& out);
// The size and the text to draw a text at, placed as `where`: the font size follows the canvas
// scale, then shrinks (and at last cuts) to fit the rect.
text::Fitted FitText(const Text& text, const Placed& where);
// Every component in drawing order: engine order, canvases of higher sortOrder after lower ones.
// Sorted again only after a change to the tree or to a canvas's sortOrder; the list stays valid
// until the next call.
const std::vector<Component*>& DrawOrder();
// The topmost active object under the point that takes pointer events (a Button, an Image that
// catches the pointer, or a modal rect), or nullptr.
SceneObject* HitTest(float x, float y);
SceneObject* Selected();
void SetSelected(SceneObject* object);
// One notification to every enabled component of an active object.
enum class Pointer { Down, Up, Enter, Exit, Click };
void Notify(SceneObject& object, Pointer what);
// Down, up and click, as a tap delivers them.
void Tap(SceneObject& object);
void RegisterTypes();

// What one label keeps and draws, in characters (UTF-8 code points): far above any real text, and
// below the size at which a label's picture grows to hundreds of megabytes and stops drawing.
constexpr size_t kMaxLabelChars = 4000;
// prefix + value + suffix within maxChars characters: a longer value is cut at a character
// boundary and ends in "…"; prefix and suffix are always kept whole.
std::string BoundedLabel(std::string_view prefix, std::string_view value,
                         std::string_view suffix = {}, size_t maxChars = kMaxLabelChars);
}  // namespace ui

}  // namespace plat
