/*
 * Implements the widgets' behaviour and the pointer handling around them. DrawOrder sorts the
 * components by canvas and keeps the result; HitTest walks that list to find the object under a
 * point, and Notify passes a pointer event to that object's components. A Button answers by
 * becoming the selected object or firing its event, while a Slider asks for the held pointer in
 * OnFrame. FitText and BoundedLabel prepare texts for drawing, and the registrations at the end
 * make the types known by name.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/pointers.h"

namespace plat {

float UiCanvas::ScaleFactor() const {
  // A reference side that is not positive cannot scale; that ratio counts as 1.
  float byWidth = referenceSize.x > 0 ? static_cast<float>(screen::Width()) / referenceSize.x : 1;
  float byHeight = referenceSize.y > 0 ? static_cast<float>(screen::Height()) / referenceSize.y : 1;
  float m = std::clamp(std::isfinite(match) ? match : 1.0f, 0.0f, 1.0f);
  // Blending logarithms gives a weighted geometric mean: ratios of 1.5 and 2 with match 0.5 give
  // the square root of 3, about 1.73, where a plain average gives 1.75.
  return std::exp((1 - m) * std::log(byWidth) + m * std::log(byHeight));
}

void UiCanvas::Describe(TypeBuilder<UiCanvas>& t) {
  t.field(&UiCanvas::referenceSize, "referenceSize");
  t.field(&UiCanvas::match, "match");
  t.field(&UiCanvas::sortOrder, "sortOrder");
}

void UiRect::Describe(TypeBuilder<UiRect>& t) {
  t.field(&UiRect::anchorLow, "anchorLow");
  t.field(&UiRect::anchorHigh, "anchorHigh");
  t.field(&UiRect::pivot, "pivot");
  t.field(&UiRect::placement, "placement");
  t.field(&UiRect::extent, "extent");
  t.field(&UiRect::modal, "modal");
  t.field(&UiRect::ignoreSafeArea, "ignoreSafeArea");
  t.field(&UiRect::hidden, "hidden");
  // Computed from the current layout on each read, unlike the stored fields above.
  t.property("rect", [](const UiRect& r) { return r.RectSize(); });
  t.op(&UiRect::SetSize, "SetSize");
  t.op(&UiRect::SetHidden, "SetHidden");
}

Vec2 UiRect::RectSize() const {
  ui::Placed p;
  // Without a placement there is no laid-out size, so the raw extent stands in for it.
  if (!ui::Place(object(), p)) return extent;
  return {p.rect.w, p.rect.h};
}

void Text::Describe(TypeBuilder<Text>& t) {
  t.field(&Text::text, "text");
  t.field(&Text::fontSize, "fontSize");
  t.field(&Text::color, "color");
  t.field(&Text::alignment, "alignment");
  t.field(&Text::minFontSize, "minFontSize");
}

void Image::Describe(TypeBuilder<Image>& t) {
  t.field(&Image::sprite, "sprite");
  t.field(&Image::color, "color");
  t.field(&Image::catchesPointer, "catchesPointer");
}

bool Button::TakesClicks() const {
  return clickable && IsEnabledInTree();
}

void Button::OnPointerPressed() {
  if (TakesClicks()) ui::SetSelected(&object());
}

void Button::OnClicked() {
  if (TakesClicks()) onClick.Fire();
}

void Button::Describe(TypeBuilder<Button>& t) {
  t.field(&Button::clickable, "clickable");
  t.field(&Button::onClick, "onClick");
  t.op(&Button::Press, "Press");
}

// Goes through OnClicked, so a button that is disabled or not clickable ignores this call too.
void Button::Press() {
  OnClicked();
}

void Slider::SetValue(float v) {
  float before = value_;
  SetValueSilently(v);
  // Compared after clamping and rounding: setting 12 on a slider already at its highest value of
  // 10 fires nothing. The new value is stored before the event, so listeners read it.
  if (value_ == before) return;
  onChange.Fire();
}

// Equal ends would divide by zero and count as 0. A reversed range works: from 10 to 0, the value
// 7 gives -3 / -10 = 0.3.
float Slider::normalizedValue() const {
  return highest == lowest ? 0 : (value_ - lowest) / (highest - lowest);
}

void Slider::OnCreated() {
  // Scene data may hold a value outside the range; the widget never shows one.
  SetValueSilently(value_);
}

void Slider::SetValueSilently(float v) {
  // Not a number keeps the value: a clamp would pass it on.
  if (std::isnan(v)) return;
  // std::clamp needs its bounds in order, and lowest may be above highest in a reversed range.
  float clamped = std::clamp(v, std::min(lowest, highest), std::max(lowest, highest));
  if (wholeSteps) clamped = std::nearbyint(clamped);
  value_ = clamped;
}

void Slider::OnFrame() {
  Vec2 at;
  if (!clickable || !ui::HeldPointerOn(object(), at)) return;
  ui::ScreenRect rect;
  // Written as a negated comparison so that a NaN width is turned away along with zero and
  // negative ones.
  if (!ui::RectOnScreen(object(), rect) || !(rect.w > 0)) return;
  // For a rect at x 100 and 200 wide, a pointer at 150 gives 0.25, so a range of 0 to 10 is set to
  // 2.5. The clamp holds the value at an end when the pointer is beyond the edge.
  float f = std::clamp((at.x - rect.x) / rect.w, 0.0f, 1.0f);
  SetValue(lowest + f * (highest - lowest));
}

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.field(&Slider::lowest, "lowest");
  t.field(&Slider::highest, "highest");
  t.field(&Slider::wholeSteps, "wholeSteps");
  t.field(&Slider::clickable, "clickable");
  // As a field this reaches value_ directly, with no clamp and no onChange; OnCreated brings it
  // into range. The SetValue operation does both.
  t.field(&Slider::value_, "value");
  t.field(&Slider::onChange, "onChange");
  t.op(&Slider::SetValue, "SetValue");
}

namespace ui {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes, one for each character.
size_t CountChars(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The byte length of the first `chars` characters of text.
size_t PrefixBytes(std::string_view text, size_t chars) {
  // Stops at the first byte of the character after the last one wanted: for "né!" and 2 characters
  // it returns 3, past both bytes of "é".
  size_t i = 0;
  for (; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars-- == 0) break;
  return i;
}

}  // namespace

std::string BoundedLabel(std::string_view prefix, std::string_view value, std::string_view suffix,
                         size_t maxChars) {
  static constexpr std::string_view kEllipsis = "…";
  size_t fixed = CountChars(prefix) + CountChars(suffix);
  // The test keeps the unsigned subtraction from wrapping when prefix and suffix alone fill the
  // limit. Room is then 0 and a value that is not empty is dropped without an ellipsis.
  size_t room = maxChars > fixed ? maxChars - fixed : 0;
  std::string out(prefix);
  if (CountChars(value) <= room) {
    out += value;
  } else if (room > 0) {
    // One place of the room goes to the ellipsis: "HP: " with "1234567" and a limit of 8 leaves
    // room for 4, giving "HP: 123…".
    out += value.substr(0, PrefixBytes(value, room - 1));
    out += kEllipsis;
  }
  out += suffix;
  return out;
}

namespace {
ObjectRef& SelectedRef() {
  static ObjectRef selected;
  return selected;
}
}  // namespace

SceneObject* Selected() {
  return SelectedRef().get();
}
void SetSelected(SceneObject* object) {
  SelectedRef() = ObjectRef(object);
}

bool Shown(const SceneObject& object) {
  if (!object.activeInTree()) return false;
  for (const SceneObject* o = &object; o; o = o->parent())
    if (const UiRect* r = o->Get<UiRect>(); r && r->hidden) return false;
  return true;
}

bool RectOnScreen(const SceneObject& object, ScreenRect& out) {
  Placed p;
  if (!Place(object, p)) return false;
  out = p.Bounds();
  return true;
}

text::Fitted FitText(const Text& text, const Placed& where) {
  Vec2 ppu = where.PixelsPerUnit();
  // Below 6 pixels nothing is legible; the floor keeps the old smallest size.
  auto pixels = [&](float size) {
    // A size that is not finite becomes 0 and ends at the floor. The cap at 512 comes before the
    // conversion to int, so a huge size cannot overflow it; 24 units at 1.5 pixels each give 36.
    float px = std::isfinite(size) ? size * ppu.y : 0;
    return std::max(6, static_cast<int>(std::lround(std::min(px, 512.0f))));
  };
  int maxPx = pixels(text.fontSize);
  // The smaller of the two sizes is used, so a minimum set above fontSize does not enlarge the
  // text.
  int minPx = pixels(std::min(text.minFontSize, text.fontSize));
  return text::Fit(text.text, maxPx, minPx, std::max(0.0f, where.rect.w) * ppu.x,
                   std::max(0.0f, where.rect.h) * ppu.y);
}

namespace {
// The drawing order as last sorted, with what it was sorted from: the engine order (a list the
// engine replaces on every change to the tree) and each canvas's sortOrder at the time.
struct SortedDrawOrder {
  // Holding the list keeps its address from being reused, so comparing pointers is enough to tell
  // that the engine has replaced it.
  std::shared_ptr<const std::vector<Component*>> from;
  std::vector<std::pair<const UiCanvas*, int>> canvases;
  std::vector<Component*> sorted;

  // The list is compared first: the stored canvas pointers are followed only while the tree is
  // unchanged, when they still point to live canvases.
  bool Current(const std::shared_ptr<const std::vector<Component*>>& order) const {
    if (order != from) return false;
    for (const auto& [canvas, sortOrder] : canvases)
      if (canvas->sortOrder != sortOrder) return false;
    return true;
  }

  void Sort(std::shared_ptr<const std::vector<Component*>> order) {
    std::vector<std::pair<int, Component*>> keyed;
    keyed.reserve(order->size());
    canvases.clear();
    for (Component* c : *order) {
      if (const auto* canvas = dynamic_cast<const UiCanvas*>(c))
        canvases.emplace_back(canvas, canvas->sortOrder);
      int key = 0;
      // The nearest canvas decides, starting with the component's own object, so a nested canvas
      // sorts by its own order and not its parent's. Without a canvas the key stays 0.
      for (const SceneObject* o = &c->object(); o; o = o->parent())
        if (const UiCanvas* canvas = o->Get<UiCanvas>()) {
          key = canvas->sortOrder;
          break;
        }
      keyed.emplace_back(key, c);
    }
    // Must be stable: components with equal keys keep the engine order, which decides what lies on
    // top within a canvas.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted.clear();
    sorted.reserve(keyed.size());
    for (const auto& [key, c] : keyed) sorted.push_back(c);
    from = std::move(order);
  }
};
}  // namespace

const std::vector<Component*>& DrawOrder() {
  static SortedDrawOrder cache;
  std::shared_ptr<const std::vector<Component*>> order = engine().OrderSnapshot();
  if (!cache.Current(order)) cache.Sort(std::move(order));
  return cache.sorted;
}

SceneObject* HitTest(float x, float y) {
  SceneObject* hit = nullptr;
  // Later in drawing order is on top, so the last match wins.
  for (Component* c : DrawOrder()) {
    SceneObject& o = c->object();
    if (!o.activeInTree() || !c->IsEnabledInTree()) continue;
    // Buttons, pointer-catching images and modal rects take the pointer; other components let it
    // through to what lies beneath.
    bool takes = dynamic_cast<Button*>(c) != nullptr;
    if (auto* img = dynamic_cast<Image*>(c)) takes = img->catchesPointer;
    if (auto* rect = dynamic_cast<UiRect*>(c)) takes = rect->modal;
    if (!takes || !Shown(o)) continue;
    Placed placed;
    if (Place(o, placed) && placed.Contains(x, y)) hit = &o;
  }
  // The event goes to the nearest object up the tree that has a button.
  for (SceneObject* o = hit; o; o = o->parent())
    if (o->Get<Button>()) return o;
  // With no button above it, the hit object itself is returned, so a modal panel or plain image
  // still blocks what it covers.
  return hit;
}

void Notify(SceneObject& object, Pointer what) {
  if (!object.activeInTree()) return;
  // Ids are gathered first because a handler may add or remove components, or destroy the object,
  // which would break a loop over the live list. Each id is resolved again just before its call,
  // so components that are gone or newly disabled are skipped.
  std::vector<ComponentId> ids;
  for (const auto& c : object.components()) ids.push_back(c->id());
  for (ComponentId id : ids) {
    Component* c = engine().Resolve(id);
    if (!c || !c->IsEnabledInTree()) continue;
    switch (what) {
      case Pointer::Down:
        c->OnPointerPressed();
        break;
      case Pointer::Up:
        c->OnPointerReleased();
        break;
      case Pointer::Enter:
        c->OnPointerEntered();
        break;
      case Pointer::Exit:
        c->OnPointerLeft();
        break;
      case Pointer::Click:
        c->OnClicked();
        break;
    }
  }
}

void Tap(SceneObject& object) {
  // A handler may destroy the object, so it is looked up again through the reference before each
  // later step.
  ObjectRef ref(object);
  Notify(object, Pointer::Down);
  if (SceneObject* o = ref.get()) Notify(*o, Pointer::Up);
  if (SceneObject* o = ref.get()) Notify(*o, Pointer::Click);
}

namespace {
// These static objects register each type under its name as the program starts.
AutoRegister<UiCanvas> registerCanvas("UiCanvas");
AutoRegister<UiRect> registerRect("UiRect");
AutoRegister<Text> registerText("Text");
AutoRegister<Image> registerImage("Image");
AutoRegister<Button> registerButton("Button");
AutoRegister<Slider> registerSlider("Slider");
}  // namespace

// Registration happens at start-up; kept for callers that ask for it explicitly.
void RegisterTypes() {
  auto& r = TypeRegistry::Global();
  r.Register<UiRect>("UiRect");
  r.Register<Text>("Text");
  r.Register<Image>("Image");
  r.Register<Button>("Button");
  r.Register<Slider>("Slider");
}

}  // namespace ui
}  // namespace plat
