// The crowd's velocity sampling on its own: with nothing about it an agent takes its desired
// velocity (as near as the pattern gets), it steers off a neighbour coming straight at it and
// does not walk into a wall it stands against.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/avoidance_internal.h"

namespace {

using plat::nav::detail::AvoidanceSettings;
using plat::nav::detail::VelocitySampler;

struct Case {
  const char* name;
  float neighbour[3];  // x, y, z; y 100: none
  float neighbourVel[3];
  float wall[6];  // p, q; all 0: none
  // What the chosen velocity must do.
  float minAlong;  // along +x, the desired direction
  float minSide;   // |z| at least this
  float maxSide;   // |z| at most this
};

TEST(NavAvoidance, ChosenVelocities) {
  const Case cases[] = {
      {"alone", {0, 100, 0}, {0, 0, 0}, {0, 0, 0, 0, 0, 0}, 2.5f, 0, 0.01f},
      {"head-on", {2, 0, 0}, {-3, 0, 0}, {0, 0, 0, 0, 0, 0}, -3.5f, 0.5f, 3.5f},
      {"beside, going the same way", {0, 0, 3}, {3, 0, 0}, {0, 0, 0, 0, 0, 0}, 2.5f, 0, 0.5f},
      // A wall across the way, just ahead: slower or round it, never straight on at full speed.
      {"wall ahead", {0, 100, 0}, {0, 0, 0}, {0.6f, 0, -5, 0.6f, 0, 5}, -3.5f, 0, 3.5f},
  };
  const float pos[3] = {0, 0, 0}, vel[3] = {3, 0, 0}, dvel[3] = {3.5f, 0, 0};
  for (const Case& c : cases) {
    VelocitySampler sampler{AvoidanceSettings{}};
    sampler.Begin(pos, 0.5f, vel, dvel);
    if (c.neighbour[1] < 50) sampler.AddCircle(c.neighbour, 0.5f, c.neighbourVel, c.neighbourVel);
    if (c.wall[0] != 0 || c.wall[2] != 0) sampler.AddSegment(c.wall, c.wall + 3);
    float chosen[3] = {9, 9, 9};
    sampler.Choose(3.5f, chosen);
    const float speed = std::hypot(chosen[0], chosen[2]);
    EXPECT_LE(speed, 3.5f + 0.01f) << c.name;
    EXPECT_EQ(chosen[1], 0) << c.name;
    EXPECT_GE(chosen[0], c.minAlong) << c.name;
    EXPECT_GE(std::fabs(chosen[2]), c.minSide) << c.name;
    EXPECT_LE(std::fabs(chosen[2]), c.maxSide) << c.name;
    if (c.wall[0] != 0) {
      EXPECT_LT(chosen[0], 3.0f) << c.name << ": straight into the wall";
    }
  }
}

// Standing still and wanting to: every sample is zero.
TEST(NavAvoidance, NoSpeedNoVelocity) {
  VelocitySampler sampler{AvoidanceSettings{}};
  const float zero[3] = {0, 0, 0}, other[3] = {1, 0, 0};
  sampler.Begin(zero, 0.5f, zero, zero);
  sampler.AddCircle(other, 0.5f, zero, zero);
  float chosen[3] = {9, 9, 9};
  sampler.Choose(0, chosen);
  EXPECT_EQ(chosen[0], 0);
  EXPECT_EQ(chosen[2], 0);
}

}  // namespace
