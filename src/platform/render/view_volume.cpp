#include "platform/render/view_volume.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/scene_render.h"

namespace plat::render {
namespace {

bool SameIn8Bits(Color a, Color b) {
  auto q = [](float c) { return std::lround(std::clamp(c, 0.0f, 1.0f) * 255); };
  return q(a.r) == q(b.r) && q(a.g) == q(b.g) && q(a.b) == q(b.b);
}

// Past this distance the exponential-squared fog keeps under 1/4096 of a surface's colour: a
// sixteenth of an 8-bit step at full brightness, so even emissive parts round to the fog colour.
float FogReach(const ViewPose& view, const SceneLighting* lighting) {
  constexpr float kNone = std::numeric_limits<float>::infinity();
  if (!lighting || !lighting->fog || !(lighting->fogDensity > 0)) return kNone;
  if (!SameIn8Bits(lighting->fogColor, view.clearColor)) return kNone;
  return std::sqrt(std::log(4096.0f)) / lighting->fogDensity;
}

}  // namespace

ViewVolume::ViewVolume(const ViewPose& view, const SceneLighting* lighting)
    : eye_(view.position), fogHidesBeyond_(FogReach(view, lighting)) {
  Vec3 r = view.rotation * Vec3{1, 0, 0}, u = view.rotation * Vec3{0, 1, 0}, f = view.forward();
  float aspect = view.aspect();
  // Each plane through `at` facing `normal`; one that cannot be made unit length bounds nothing.
  auto plane = [&](Vec3 normal, Vec3 at) {
    float len = normal.Length();
    if (!(len > 1e-6f) || !std::isfinite(len)) return Plane{};
    Vec3 n = normal / len;
    return Plane{n, -Dot(n, at)};
  };
  planes_[0] = plane(f, eye_ + f * view.nearPlane);
  planes_[1] = plane(-f, eye_ + f * view.farPlane);
  if (view.orthographic) {
    float halfH = view.orthoSize, halfW = view.orthoSize * aspect;
    planes_[2] = plane(-r, eye_ + r * halfW);
    planes_[3] = plane(r, eye_ - r * halfW);
    planes_[4] = plane(-u, eye_ + u * halfH);
    planes_[5] = plane(u, eye_ - u * halfH);
  } else {
    float tanV = std::tan(view.fovDegrees * kDegToRad * 0.5f), tanH = tanV * aspect;
    if (!(tanV > 0) || !std::isfinite(tanH)) return;  // no sides: all in front counts
    planes_[2] = plane(f * tanH - r, eye_);
    planes_[3] = plane(f * tanH + r, eye_);
    planes_[4] = plane(f * tanV - u, eye_);
    planes_[5] = plane(f * tanV + u, eye_);
  }
}

bool ViewVolume::MaySee(Vec3 center, float radius) const {
  for (const Plane& p : planes_)
    if (Dot(p.normal, center) + p.offset < -radius) return false;
  return Distance(center, eye_) - radius <= fogHidesBeyond_;
}

}  // namespace plat::render
