/*
 * Shows a window of whole lines from a longer text and moves a marker along a track to match.
 * Drags, wheel steps and bound operations all end in ScrollTo, which clamps the first line and
 * redraws only on a change. SetText splits the text, returns to the top and redraws by itself.
 */
#include "platform/ui/scroll_text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/pointers.h"

namespace plat {
namespace {

constexpr int kLinesPerNotch = 3;

// Gives at least one line: empty text yields one empty line, and a final newline adds an empty
// last one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

// Ten lines with four visible give 6; text that fits gives 0, which also hides the marker.
int ScrollText::lastFirstLine() const {
  return std::max(0, lineCount() - std::max(1, visibleLines));
}

void ScrollText::ScrollTo(int line) {
  int clamped = std::clamp(line, 0, lastFirstLine());
  if (clamped == first_) return;
  first_ = clamped;
  Show();
}

void ScrollText::ScrollBy(int lines) {
  // Widened: a driver or binding may pass any 32-bit count.
  int64_t target = static_cast<int64_t>(first_) + lines;
  ScrollTo(static_cast<int>(std::clamp<int64_t>(target, 0, lastFirstLine())));
}

void ScrollText::SetText(const std::string& value) {
  text = value;
  lines_ = SplitLines(text);
  first_ = 0;
  Show();
}

void ScrollText::OnCreated() {
  SetText(text);
}

void ScrollText::Show() {
  Text* label = view.get();
  // Without a separate view, the text goes to a Text on this same object.
  if (!label) label = object().Get<Text>();
  if (label) {
    std::string shown;
    int end = std::min(lineCount(), first_ + std::max(1, visibleLines));
    for (int i = first_; i < end; ++i) {
      if (i > first_) shown += '\n';
      shown += lines_[static_cast<size_t>(i)];
    }
    label->text = shown;
  }
  SceneObject* marker = thumb.get();
  if (!marker) return;
  marker->SetActiveFlag(lastFirstLine() > 0);
  if (auto* r = marker->Get<UiRect>()) {
    // 0 at the top of the track, 1 at its bottom; the pivot moves with it so the marker stays
    // inside the track at both ends.
    float f = lastFirstLine() > 0 ? static_cast<float>(first_) / lastFirstLine() : 0;
    // With a last first line of 6 and first_ at 3, f is 0.5 and the marker sits mid-track.
    r->anchorLow.y = r->anchorHigh.y = r->pivot.y = 1 - f;
  }
}

void ScrollText::OnFrame() {
  Vec2 delta;
  if (!ui::TakePointerDrag(object(), delta)) {
    // Drops the leftover part of a line so it can't leak into the next drag.
    dragRest_ = 0;
    return;
  }
  ui::ScreenRect rect;
  if (!ui::RectOnScreen(object(), rect) || rect.h <= 0) return;
  float lineHeight = rect.h / static_cast<float>(std::max(1, visibleLines));
  // Screen y grows upwards: pushing the text up brings later lines in, as on a phone.
  dragRest_ += delta.y;
  // The cast rounds towards zero, so both directions behave alike: at a line height of 20, a rest
  // of 50 scrolls 2 lines and keeps 10.
  int lines = static_cast<int>(dragRest_ / lineHeight);
  if (lines == 0) return;
  dragRest_ -= static_cast<float>(lines) * lineHeight;
  ScrollBy(lines);
}

void ScrollText::Describe(TypeBuilder<ScrollText>& t) {
  t.field(&ScrollText::text, "text");
  t.field(&ScrollText::visibleLines, "visibleLines");
  t.field(&ScrollText::view, "view");
  t.field(&ScrollText::thumb, "thumb");
  t.property("firstLine", [](const ScrollText& s) { return s.firstLine(); });
  t.property("lineCount", [](const ScrollText& s) { return s.lineCount(); });
  t.op(&ScrollText::ScrollBy, "ScrollBy");
  t.op(&ScrollText::ScrollTo, "ScrollTo");
}

namespace {
AutoRegister<ScrollText> registered("ScrollText");
}  // namespace

namespace ui {

bool ScrollAt(Vec2 position, float steps) {
  if (!std::isfinite(steps)) return false;
  // Bounds the product below, so rounding it fits an int.
  steps = std::clamp(steps, -1000.0f, 1000.0f);
  for (SceneObject* o = HitTest(position.x, position.y); o; o = o->parent())
    if (auto* s = o->Get<ScrollText>(); s && s->IsEnabledInTree()) {
      // Positive steps go back to earlier lines: 1 step moves by -3.
      s->ScrollBy(static_cast<int>(std::lround(-steps * kLinesPerNotch)));
      return true;
    }
  return false;
}

}  // namespace ui
}  // namespace plat
