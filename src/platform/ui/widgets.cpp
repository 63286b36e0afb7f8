#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/scene_render.h"

namespace plat {

Vec2 RectTransform::SizeIn(Vec2 parentSize) const {
  return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
          parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.field(&RectTransform::anchorMin, "anchorMin");
  t.field(&RectTransform::anchorMax, "anchorMax");
  t.field(&RectTransform::pivot, "pivot");
  t.field(&RectTransform::anchoredPosition, "anchoredPosition");
  t.field(&RectTransform::sizeDelta, "sizeDelta");
  t.property("rect", [](const RectTransform& r) { return r.RectSize(); });
  t.op(&RectTransform::SetSize, "SetSize");
}

Vec2 RectTransform::RectSize() const {
  if (anchorMin == anchorMax) return sizeDelta;
  SceneObject* p = object().parent();
  RectTransform* pr = p ? p->Get<RectTransform>() : nullptr;
  Vec2 parentSize =
      pr ? pr->RectSize()
         : Vec2{static_cast<float>(screen::Width()), static_cast<float>(screen::Height())};
  return SizeIn(parentSize);
}

void Text::Describe(TypeBuilder<Text>& t) {
  t.field(&Text::text, "text");
  t.field(&Text::fontSize, "fontSize");
  t.field(&Text::color, "color");
  t.field(&Text::alignment, "alignment");
}

void Image::Describe(TypeBuilder<Image>& t) {
  t.field(&Image::sprite, "sprite");
  t.field(&Image::color, "color");
  t.field(&Image::raycastTarget, "raycastTarget");
}

bool Button::TakesClicks() const {
  return interactable && IsActiveAndEnabled();
}

void Button::OnPointerDown() {
  if (TakesClicks()) ui::SetSelected(&object());
}

void Button::OnPointerClick() {
  if (TakesClicks()) onClick.Invoke();
}

void Button::Describe(TypeBuilder<Button>& t) {
  t.field(&Button::interactable, "interactable");
  t.field(&Button::onClick, "onClick");
  t.op(&Button::Press, "Press");
}

void Button::Press() {
  OnPointerClick();
}

void Slider::SetValue(float v) {
  float clamped = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) clamped = std::nearbyint(clamped);
  if (clamped == value_) return;
  value_ = clamped;
  onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
  return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

void Slider::OnCreated() {
  // Scene data may hold a value outside the range; the widget never shows one.
  SetValueSilently(value_);
}

void Slider::SetValueSilently(float v) {
  float clamped = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) clamped = std::nearbyint(clamped);
  value_ = clamped;
}

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.field(&Slider::minValue, "minValue");
  t.field(&Slider::maxValue, "maxValue");
  t.field(&Slider::wholeNumbers, "wholeNumbers");
  t.field(&Slider::interactable, "interactable");
  t.field(&Slider::value_, "value");
  t.field(&Slider::onValueChanged, "onValueChanged");
  t.op(&Slider::SetValue, "SetValue");
}

namespace ui {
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

bool RectOnScreen(const SceneObject& object, ScreenRect& out) {
  const RectTransform* r = object.Get<RectTransform>();
  if (!r) return false;
  ScreenRect parent;
  SceneObject* p = object.parent();
  float scale = 1;
  if (!p || !RectOnScreen(*p, parent)) {
    // A canvas root fills the screen; its layout units are reference pixels.
    const UiCanvas* canvas = object.Get<UiCanvas>();
    scale = canvas ? canvas->ScaleFactor() : 1.0f;
    out = {0, 0, static_cast<float>(screen::Width()), static_cast<float>(screen::Height())};
    if (canvas) return true;
    parent = out;
  } else {
    // Children share their canvas's scale.
    for (const SceneObject* o = p; o; o = o->parent())
      if (const UiCanvas* c = o->Get<UiCanvas>()) {
        scale = c->ScaleFactor();
        break;
      }
  }
  Vec3 ls = object.localScale();
  float minX = parent.x + parent.w * r->anchorMin.x, maxX = parent.x + parent.w * r->anchorMax.x;
  float minY = parent.y + parent.h * r->anchorMin.y, maxY = parent.y + parent.h * r->anchorMax.y;
  float w = (maxX - minX) + r->sizeDelta.x * scale;
  float h = (maxY - minY) + r->sizeDelta.y * scale;
  float pivotX = minX + (maxX - minX) * r->pivot.x + r->anchoredPosition.x * scale;
  float pivotY = minY + (maxY - minY) * r->pivot.y + r->anchoredPosition.y * scale;
  w *= ls.x;
  h *= ls.y;
  out = {pivotX - w * r->pivot.x, pivotY - h * r->pivot.y, w, h};
  return true;
}

SceneObject* HitTest(float x, float y) {
  SceneObject* hit = nullptr;
  // Later in engine order draws on top, so the last match wins.
  for (Component* c : engine().AllComponents()) {
    SceneObject& o = c->object();
    if (!o.activeInHierarchy() || !c->IsActiveAndEnabled()) continue;
    bool takes = dynamic_cast<Button*>(c) != nullptr;
    if (auto* img = dynamic_cast<Image*>(c)) takes = img->raycastTarget;
    if (!takes) continue;
    ScreenRect rect;
    if (RectOnScreen(o, rect) && rect.Contains(x, y)) hit = &o;
  }
  // The event goes to the nearest object up the tree that has a button.
  for (SceneObject* o = hit; o; o = o->parent())
    if (o->Get<Button>()) return o;
  return hit;
}

void Notify(SceneObject& object, Pointer what) {
  if (!object.activeInHierarchy()) return;
  std::vector<ComponentId> ids;
  for (const auto& c : object.components()) ids.push_back(c->id());
  for (ComponentId id : ids) {
    Component* c = engine().Resolve(id);
    if (!c || !c->IsActiveAndEnabled()) continue;
    switch (what) {
      case Pointer::Down:
        c->OnPointerDown();
        break;
      case Pointer::Up:
        c->OnPointerUp();
        break;
      case Pointer::Enter:
        c->OnPointerEnter();
        break;
      case Pointer::Exit:
        c->OnPointerExit();
        break;
      case Pointer::Click:
        c->OnPointerClick();
        break;
    }
  }
}

void Tap(SceneObject& object) {
  ObjectRef ref(object);
  Notify(object, Pointer::Down);
  if (SceneObject* o = ref.get()) Notify(*o, Pointer::Up);
  if (SceneObject* o = ref.get()) Notify(*o, Pointer::Click);
}

namespace {
AutoRegister<RectTransform> registerRect("RectTransform");
AutoRegister<Text> registerText("Text");
AutoRegister<Image> registerImage("Image");
AutoRegister<Button> registerButton("Button");
AutoRegister<Slider> registerSlider("Slider");
}  // namespace

// Registration happens at start-up; kept for callers that ask for it explicitly.
void RegisterTypes() {
  auto& r = TypeRegistry::Global();
  r.Register<RectTransform>("RectTransform");
  r.Register<Text>("Text");
  r.Register<Image>("Image");
  r.Register<Button>("Button");
  r.Register<Slider>("Slider");
}

}  // namespace ui
}  // namespace plat
