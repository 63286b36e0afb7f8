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

// A 40 x 40 floor (top at 0), a deck 3 units up from x, z = -4 to 4 and a ramp down from the
// deck's edge at z = 4.
inline void AddDeckAndRamp(plat::Engine& e) {
  AddSurface(e, {0, -0.1f, 0}, {40, 0.2f, 40});
  AddSurface(e, {0, 2.9f, 0}, {8, 0.2f, 8});
  AddSurface(e, {0, 1.4f, 8.1f}, {4, 0.2f, 8.8f}, 20);
}

}  // namespace navtest
