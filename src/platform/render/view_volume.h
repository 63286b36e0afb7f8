// What a view can show, so the renderer leaves out meshes that could not change a pixel: the
// camera's frustum and, when the scene's fog is the colour the view clears to, the distance beyond
// which the fog hides everything.
#pragma once

#include <array>

#include "platform/core/math.h"
#include "platform/render/camera.h"

namespace plat {
class SceneLighting;
}

namespace plat::render {

class ViewVolume {
 public:
  // `lighting` is the scene's (nullptr: no fog).
  ViewVolume(const ViewPose& view, const SceneLighting* lighting);

  // False when no part of the sphere (world space) can show: outside the frustum, or wholly
  // beyond the fog's reach.
  bool MaySee(Vec3 center, float radius) const;
  // World distance from the eye past which the fog leaves nothing of a surface; infinite when the
  // fog is off or another colour than the clear colour (there the fog colour itself shows).
  float fogHidesBeyond() const { return fogHidesBeyond_; }

 private:
  struct Plane {
    Vec3 normal;  // inward, unit length (zero: a side the view does not bound)
    float offset = 0;
  };
  std::array<Plane, 6> planes_{};
  Vec3 eye_;
  float fogHidesBeyond_;
};

}  // namespace plat::render
