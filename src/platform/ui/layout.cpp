/*
 * Turns a tree of UI rects into screen geometry on demand. Place climbs the parents by recursion
 * until it reaches a root, ScreenRoot builds that root's frame from the canvas scale and the safe
 * area, and each level then adds its own transform on the way back down. The methods of Placed map
 * the finished rect to pixels or bring a pixel back into it. Only the parsed inset setting is kept
 * between calls.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace plat::ui {

Affine operator*(const Affine& m, const Affine& n) {
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

// Returns false and leaves out untouched when the map is flat, as with a zero scale. A scale of 2
// with tx 10 inverts to scale 0.5 with tx -5.
bool Affine::Invert(Affine& out) const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return false;
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  return true;
}

std::array<Vec2, 4> Placed::Corners() const {
  float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
  return {toScreen.Apply({x0, y0}), toScreen.Apply({x1, y0}), toScreen.Apply({x1, y1}),
          toScreen.Apply({x0, y1})};
}

ScreenRect Placed::Bounds() const {
  auto c = Corners();
  float lx = c[0].x, hx = c[0].x, ly = c[0].y, hy = c[0].y;
  for (const Vec2& p : c) {
    lx = std::min(lx, p.x), hx = std::max(hx, p.x);
    ly = std::min(ly, p.y), hy = std::max(hy, p.y);
  }
  return {lx, ly, hx - lx, hy - ly};
}

// Tests in the element's own frame, so a rotated element is hit by its true shape, not its
// bounding box. The min and max below allow for negative sizes.
bool Placed::Contains(float x, float y) const {
  Affine inv;
  if (!toScreen.Invert(inv)) return false;
  Vec2 p = inv.Apply({x, y});
  float x0 = std::min(rect.x, rect.x + rect.w), x1 = std::max(rect.x, rect.x + rect.w);
  float y0 = std::min(rect.y, rect.y + rect.h), y1 = std::max(rect.y, rect.y + rect.h);
  // A hair of tolerance keeps edge pixels inside after the round trip through the inverse.
  const float e = 1e-3f;
  return p.x >= x0 - e && p.x <= x1 + e && p.y >= y0 - e && p.y <= y1 + e;
}

// Lengths of the map's two columns, which rotation leaves unchanged.
Vec2 Placed::PixelsPerUnit() const {
  return {std::hypot(toScreen.a, toScreen.b), std::hypot(toScreen.c, toScreen.d)};
}

namespace {

struct SafeInsets {
  std::string raw;
  float left = 0, top = 0, right = 0, bottom = 0;
};

const SafeInsets& Insets() {
  static SafeInsets cached;
  std::string raw = settings::Get("ui.safeArea");
  // Parsing only on a change also means a malformed value is logged once, not at every query.
  if (raw == cached.raw) return cached;
  cached = SafeInsets{raw};
  if (raw.empty()) return cached;
  float l, t, r, b;
  char tail = 0;
  // The trailing %c catches leftovers: "0,40,0,20" converts 4 items and passes, "0,40,0,20px"
  // converts 5 and is refused.
  if (std::sscanf(raw.c_str(), "%f,%f,%f,%f%c", &l, &t, &r, &b, &tail) == 4 && l >= 0 && t >= 0 &&
      r >= 0 && b >= 0) {
    cached.left = l, cached.top = t, cached.right = r, cached.bottom = b;
  } else {
    log::EngineError("setting ui.safeArea=" + raw +
                     ": expected left,top,right,bottom in pixels; using no insets");
  }
  return cached;
}

Placed ScreenRoot(const UiCanvas* canvas) {
  float W = static_cast<float>(screen::Width()), H = static_cast<float>(screen::Height());
  Placed out;
  if (!canvas) {
    // UI without a canvas is laid out in screen pixels against the whole screen.
    out.rect = out.screenInCanvas = {0, 0, W, H};
    return out;
  }
  float s = canvas->ScaleFactor();
  // Written as a negation so that NaN also falls back to 1; s is a divisor below.
  if (!(s > 0) || !std::isfinite(s)) s = 1;
  screen::Area safe = SafeArea();
  out.canvasFrame = out.toScreen = Affine{s, 0, 0, s, 0, 0};
  out.rect = {static_cast<float>(safe.x) / s, static_cast<float>(safe.y) / s,
              static_cast<float>(safe.w) / s, static_cast<float>(safe.h) / s};
  out.screenInCanvas = {0, 0, W / s, H / s};
  return out;
}

}  // namespace

screen::Area SafeArea() {
  const SafeInsets& in = Insets();
  int W = screen::Width(), H = screen::Height();
  int l = static_cast<int>(std::lround(in.left)), r = static_cast<int>(std::lround(in.right));
  int t = static_cast<int>(std::lround(in.top)), b = static_cast<int>(std::lround(in.bottom));
  // Insets larger than the screen leave a one-pixel area rather than a negative one.
  int w = std::max(1, W - l - r), h = std::max(1, H - t - b);
  // The origin's y is the bottom inset, since y grows upwards from the bottom edge.
  return {std::min(l, W - 1), std::min(b, H - 1), w, h};
}

bool Place(const SceneObject& object, Placed& out) {
  const UiRect* r = object.Get<UiRect>();
  if (!r) return false;
  Placed parent;
  const SceneObject* p = object.parent();
  // A canvas is looked up only where the chain of UiRect parents ends, so one nested under another
  // UiRect is laid out as a plain element.
  if (!p || !Place(*p, parent)) {
    const UiCanvas* canvas = object.Get<UiCanvas>();
    parent = ScreenRoot(canvas);
    if (canvas) {
      out = parent;
      return true;
    }
  }
  // Ignoring the safe area swaps the parent's frame as well as its rect, so the parent's position,
  // scale and rotation no longer apply.
  Affine frame = r->ignoreSafeArea ? parent.canvasFrame : parent.toScreen;
  LocalRect pr = r->ignoreSafeArea ? parent.screenInCanvas : parent.rect;
  // With a parent at x -100 and width 200, anchors 0.25 and 0.75 land at -50 and 50; an extent of
  // -20 then makes the width 80, and a pivot of 0.5 without placement puts px at 0.
  float ax0 = pr.x + pr.w * r->anchorLow.x, ax1 = pr.x + pr.w * r->anchorHigh.x;
  float ay0 = pr.y + pr.h * r->anchorLow.y, ay1 = pr.y + pr.h * r->anchorHigh.y;
  float w = (ax1 - ax0) + r->extent.x, h = (ay1 - ay0) + r->extent.y;
  float px = ax0 + (ax1 - ax0) * r->pivot.x + r->placement.x;
  float py = ay0 + (ay1 - ay0) * r->pivot.y + r->placement.y;
  Quat q = object.localRotation();
  Vec3 s = object.localScale();
  Vec3 ex = q * Vec3{s.x, 0, 0}, ey = q * Vec3{0, s.y, 0};
  out.toScreen = frame * Affine{ex.x, ex.y, ey.x, ey.y, px, py};
  // The pivot is the origin of the element's frame: width 80 with pivot 0.5 runs from -40 to 40.
  out.rect = {-r->pivot.x * w, -r->pivot.y * h, w, h};
  out.canvasFrame = parent.canvasFrame;
  out.screenInCanvas = parent.screenInCanvas;
  return true;
}

}  // namespace plat::ui
