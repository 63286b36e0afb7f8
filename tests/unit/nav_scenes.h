// Navigation scenes that tests build in code.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/nav/nav.h"

namespace navtest {

// A walkable box centred at `at`, turned about x by `tiltDegrees`.
inline void AddSurface(plat::Engine& e, plat::Vec3 at, plat::Vec3 size, float tiltDegrees = 0) {
  auto& o = e.CreateObject("Surface");
  o.SetPosition(at);
  o.SetRotation(plat::Quat::AxisAngle({1, 0, 0}, tiltDegrees));
  o.Add<plat::nav::NavSurface>().size = size;
}

// A box: walkable on top, or an obstacle.
inline void Box(plat::Engine& e, plat::Vec3 at, plat::Vec3 size, bool walkable) {
  auto& o = e.CreateObject(walkable ? "Surface" : "Obstacle");
  o.SetPosition(at);
  if (walkable) {
    o.Add<plat::nav::NavSurface>().size = size;
  } else {
    o.Add<plat::nav::NavObstacle>().size = size;
  }
}

// A 40 x 40 floor, top at 0.
inline void Floor(plat::Engine& e) {
  Box(e, {0, -0.1f, 0}, {40, 0.2f, 40}, true);
}

// The floor cut by a wall along z = 0 with a gap at each end.
inline void Wall(plat::Engine& e) {
  Floor(e);
  Box(e, {0, 1, 0}, {30, 2, 1}, false);
}

// The floor among 25 pillars 6 apart: many ways of nearly the same length.
inline void Pillars(plat::Engine& e) {
  Floor(e);
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j)
      Box(e,
          {6.0f * static_cast<float>(i) + 0.3f * static_cast<float>(j), 1,
           6.0f * static_cast<float>(j)},
          {2, 2, 2}, false);
}

// A 40 x 40 floor (top at 0), a deck 3 units up from x, z = -4 to 4 and a ramp down from the
// deck's edge at z = 4.
inline void AddDeckAndRamp(plat::Engine& e) {
  AddSurface(e, {0, -0.1f, 0}, {40, 0.2f, 40});
  AddSurface(e, {0, 2.9f, 0}, {8, 0.2f, 8});
  AddSurface(e, {0, 1.4f, 8.1f}, {4, 0.2f, 8.8f}, 20);
}

}  // namespace navtest
