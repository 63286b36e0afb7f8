// What the renderer may leave out: spheres outside a view's frustum, and, when the fog is the
// clear colour, spheres wholly beyond the fog's reach.
#include "platform/render/view_volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/scene_render.h"

namespace {

using plat::Color;
using plat::Quat;
using plat::SceneLighting;
using plat::Vec3;
using plat::ViewPose;
using plat::render::ViewVolume;

// At the origin looking along +z, 90 degrees each way, square, clip planes 0.5 and 100.
ViewPose Square() {
  ViewPose v;
  v.fovDegrees = 90;
  v.nearPlane = 0.5f;
  v.farPlane = 100;
  v.aspectOverride = 1;
  v.clearColor = {0.02f, 0.02f, 0.04f, 1};
  return v;
}

struct Case {
  const char* what;
  Vec3 center;
  float radius;
  bool seen;
};

void ExpectCases(const ViewVolume& volume, std::initializer_list<Case> cases,
                 const std::string& view) {
  for (const Case& c : cases)
    EXPECT_EQ(volume.MaySee(c.center, c.radius), c.seen) << view << ": " << c.what;
}

TEST(ViewVolume, PerspectiveFrustum) {
  ExpectCases(ViewVolume(Square(), nullptr),
              {
                  {"ahead", {0, 0, 10}, 1, true},
                  {"behind", {0, 0, -10}, 1, false},
                  {"behind, reaching past the eye", {0, 0, -0.5f}, 1.2f, true},
                  {"nearer than the near plane", {0, 0, 0.2f}, 0.1f, false},
                  {"beyond the far plane", {0, 0, 102}, 1, false},
                  {"across the far plane", {0, 0, 100.5f}, 1, true},
                  {"right of the right edge", {12, 0, 10}, 1, false},
                  {"touching the right edge", {10.5f, 0, 10}, 1, true},
                  {"left of the left edge", {-12, 0, 10}, 1, false},
                  {"above the top", {0, 12, 10}, 1, false},
                  {"below the bottom", {0, -12, 10}, 1, false},
                  {"large around the eye", {0, 0, 0}, 50, true},
              },
              "square");
  // Turned to look along +x: what was ahead is now off to the left.
  ViewPose turned = Square();
  turned.rotation = Quat::AxisAngle({0, 1, 0}, 90);
  turned.position = {1, 2, 3};
  ExpectCases(ViewVolume(turned, nullptr),
              {
                  {"ahead along +x", {11, 2, 3}, 1, true},
                  {"the old ahead", {1, 2, 13}, 1, false},
              },
              "turned");
  // A wide screen sees further to the sides than up and down.
  ViewPose wide = Square();
  wide.aspectOverride = 2;
  ExpectCases(ViewVolume(wide, nullptr),
              {
                  {"far right", {18, 0, 10}, 1, true},
                  {"as far up", {0, 18, 10}, 1, false},
              },
              "wide");
}

TEST(ViewVolume, OrthographicBox) {
  ViewPose v = Square();
  v.orthographic = true;
  v.orthoSize = 5;
  v.aspectOverride = 2;  // 20 wide, 10 tall
  ExpectCases(ViewVolume(v, nullptr),
              {
                  {"inside", {9, 4, 50}, 0.5f, true},
                  {"right of the box", {11, 0, 50}, 0.5f, false},
                  {"above the box", {0, 6, 50}, 0.5f, false},
                  {"behind", {0, 0, -5}, 1, false},
              },
              "orthographic");
}

TEST(ViewVolume, FogHidesOnlyWhenItIsTheClearColour) {
  ViewPose v = Square();
  SceneLighting fog;
  fog.fog = true;
  fog.fogDensity = 0.1f;
  fog.fogColor = v.clearColor;
  ViewVolume fogged(v, &fog);
  // exp(-(0.1 d)^2) falls below 1/4096 at about 28.8 units.
  EXPECT_NEAR(fogged.fogHidesBeyond(), 28.84f, 0.01f);
  EXPECT_LT(std::exp(-std::pow(0.1f * fogged.fogHidesBeyond(), 2.0f)), 1.0f / 4095);
  ExpectCases(fogged,
              {
                  {"inside the fog's reach", {0, 0, 25}, 1, true},
                  {"beyond it", {0, 0, 31}, 1, false},
                  {"beyond it, reaching back in", {0, 0, 31}, 3, true},
              },
              "fog the clear colour");
  // The reach for the fog above with one thing changed.
  auto reach = [&](auto change) {
    SceneLighting l;
    l.fog = true;
    l.fogDensity = 0.1f;
    l.fogColor = v.clearColor;
    change(l);
    return ViewVolume(v, &l).fogHidesBeyond();
  };
  // A day sky: the fog colour itself shows over the clear colour, so nothing may go.
  EXPECT_TRUE(std::isinf(reach([](SceneLighting& l) { l.fogColor = {0.66f, 0.7f, 0.75f, 1}; })));
  EXPECT_TRUE(std::isinf(reach([](SceneLighting& l) { l.fog = false; })));
  EXPECT_TRUE(std::isinf(reach([](SceneLighting& l) { l.fogDensity = 0; })));
  EXPECT_TRUE(std::isinf(ViewVolume(v, nullptr).fogHidesBeyond()));
  // Equal to 8 bits is equal: the pixels cannot differ.
  EXPECT_FALSE(std::isinf(reach([](SceneLighting& l) { l.fogColor.b += 0.001f; })));
}

TEST(ViewVolume, DegenerateViewsLeaveNothingOutWrongly) {
  ViewPose v = Square();
  v.fovDegrees = 0;  // no sides can be made: only the clip planes count
  EXPECT_TRUE(ViewVolume(v, nullptr).MaySee({50, 0, 10}, 1));
  EXPECT_FALSE(ViewVolume(v, nullptr).MaySee({0, 0, -10}, 1));
  v = Square();
  v.fovDegrees = std::nanf("");
  EXPECT_TRUE(ViewVolume(v, nullptr).MaySee({0, 0, 10}, 1));
}

}  // namespace
