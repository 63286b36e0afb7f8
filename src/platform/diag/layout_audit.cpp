/*
 * Looks for controls and texts that the frame places off screen, covers or cuts short. AuditLayout
 * gathers what is shown in draw order, then passes controls and non-empty texts through the
 * checks, which append their findings to one list. The order of the gathered items matters:
 * whatever comes after an element is treated as drawn above it.
 */
#include "platform/diag/layout_audit.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/widgets.h"

namespace plat::diag {
namespace {

using ui::DrawOrder;
using ui::FitText;
using ui::Place;
using ui::Placed;
using ui::SafeArea;
using ui::ScreenRect;

// Overlaps and overhangs under half a pixel are rounding, not layout.
constexpr float kSlack = 0.5f;

bool Interactive(const Component& c) {
  return dynamic_cast<const Button*>(&c) || dynamic_cast<const Slider*>(&c) ||
         dynamic_cast<const TouchStick*>(&c) || dynamic_cast<const TouchButton*>(&c) ||
         dynamic_cast<const TouchLookPad*>(&c);
}

// The first matching type decides. An image at alpha 0.01 or below still covers if it catches the
// pointer, and a rect that is not modal does not.
bool Covers(const Component& c) {
  if (auto* img = dynamic_cast<const Image*>(&c))
    return img->catchesPointer || img->color.a > 0.01f;
  if (auto* t = dynamic_cast<const Text*>(&c)) return !t->text.empty();
  if (auto* r = dynamic_cast<const UiRect*>(&c)) return r->modal;
  return false;
}

// The walk starts at the object itself, so an object counts as within itself.
bool IsWithin(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// The nearest modal rect wins, the object's own included; null means it lies in no modal panel.
const SceneObject* ModalOf(const SceneObject* o) {
  for (; o; o = o->parent())
    if (const UiRect* r = o->Get<UiRect>(); r && r->modal) return o;
  return nullptr;
}

std::string Show(const ScreenRect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.0f, %.0f, %.0f x %.0f]", r.x, r.y, r.w, r.h);
  return buf;
}

// Each edge may stick out by kSlack: a left edge at -0.4 passes against an area starting at 0, one
// at -0.6 fails.
bool Inside(const ScreenRect& r, const ScreenRect& area) {
  return r.x >= area.x - kSlack && r.y >= area.y - kSlack &&
         r.x + r.w <= area.x + area.w + kSlack && r.y + r.h <= area.y + area.h + kSlack;
}

// Rects that lie apart give a negative width or height. A rect spanning 0 to 100 and one starting
// at 99.7 share 0.3, which is within the slack and no overlap.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > kSlack && h > kSlack;
}

struct Item {
  const Component* c;
  const SceneObject* o;
  ScreenRect bounds;
  Placed placed;
};

std::string Name(const Item& i) {
  return PathOf(*i.o) + " (" + i.c->TypeName() + ")";
}

void CheckBounds(const Item& i, std::vector<std::string>& out) {
  ScreenRect screenRect{0, 0, static_cast<float>(screen::Width()),
                        static_cast<float>(screen::Height())};
  screen::Area a = SafeArea();
  ScreenRect safe{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.w),
                  static_cast<float>(a.h)};
  if (!Inside(i.bounds, screenRect)) {
    out.push_back("outside the screen: " + Name(i) + " at " + Show(i.bounds) + " on " +
                  Show(screenRect));
    return;
  }
  // Only the element's own rect can opt out of the safe area; the flag on a parent is not
  // consulted.
  const UiRect* r = i.o->Get<UiRect>();
  if (!(r && r->ignoreSafeArea) && !Inside(i.bounds, safe))
    out.push_back("outside the safe area: " + Name(i) + " at " + Show(i.bounds) + ", safe area " +
                  Show(safe));
}

void CheckCovers(const Item& e, const std::vector<Item>& later, std::vector<std::string>& out) {
  // A look pad is a drag surface meant to lie beneath the other controls: only hiding it whole
  // counts.
  bool surface = dynamic_cast<const TouchLookPad*>(e.c) != nullptr;
  std::vector<const SceneObject*> reported;
  for (const Item& c : later) {
    if (IsWithin(c.o, e.o) || IsWithin(e.o, c.o)) continue;  // its own parts and panels
    const SceneObject* modal = ModalOf(c.o);
    // A cover in the same modal panel as the element still counts.
    if (modal && !IsWithin(e.o, modal)) continue;  // a dialog opened over it
    // A surface must fit inside a single cover; two covers hiding half each are not reported.
    if (surface ? !Inside(e.bounds, c.bounds) : !Overlap(e.bounds, c.bounds)) continue;
    // An object with both an image and a text can cover twice but is reported once.
    if (std::find(reported.begin(), reported.end(), c.o) != reported.end()) continue;
    reported.push_back(c.o);
    out.push_back("covered: " + Name(e) + " at " + Show(e.bounds) + " by " + Name(c) + " at " +
                  Show(c.bounds));
  }
}

void CheckFit(const Item& i, std::vector<std::string>& out) {
  // The cast is unchecked: AuditLayout calls this only for items it has found to be Text.
  const auto& t = static_cast<const Text&>(*i.c);
  text::Fitted f = FitText(t, i.placed);
  if (!f.cut) return;
  out.push_back("text overflows: " + Name(i) + " \"" + t.text + "\" does not fit " +
                Show(i.bounds) + " even at " + std::to_string(f.px) + " px (drawn as \"" + f.shown +
                "\")");
}

}  // namespace

std::vector<std::string> AuditLayout() {
  std::vector<Item> items;
  for (Component* c : DrawOrder()) {
    const SceneObject& o = c->object();
    if (!c->IsEnabledInTree() || o.DestroyPending() || !ui::Shown(o)) continue;
    Item i{c, &o, {}, {}};
    if (!Place(o, i.placed)) continue;
    i.bounds = i.placed.Bounds();
    items.push_back(i);
  }
  std::vector<std::string> out;
  // Without a font the bounds and cover checks still run; only CheckFit is skipped.
  if (!text::Available()) out.push_back("texts not measured: no font");
  for (size_t k = 0; k < items.size(); ++k) {
    const Item& i = items[k];
    bool isText = dynamic_cast<const Text*>(i.c) && !static_cast<const Text*>(i.c)->text.empty();
    if (!Interactive(*i.c) && !isText) continue;
    CheckBounds(i, out);
    if (isText && text::Available()) CheckFit(i, out);
    if (!Interactive(*i.c)) continue;
    std::vector<Item> later;
    for (size_t j = k + 1; j < items.size(); ++j)
      if (Covers(*items[j].c)) later.push_back(items[j]);
    CheckCovers(i, later, out);
  }
  return out;
}

}  // namespace plat::diag
