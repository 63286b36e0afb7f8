// Fit-to-screen scaling and the viewport handler's numbers across screen shapes.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "screen/scalers.h"
#include "screen/viewport.h"

namespace {

TEST(SpriteStretch, ScalesByWidthOverTheLandscapeReference) {
  struct Case {
    int w, h;
    float k;
  } cases[] = {{1920, 1080, 1.05f},
               {1280, 720, 1.05f},
               {2400, 1080, 1.3125f},
               {1080, 1920, 0.3322265625f},
               {1080, 2400, 0.26578125f},
               // H x 1920 past the int range still gives the small positive factor.
               {1080, 2000000, 0.0003189375f}};
  for (const auto& c : cases) {
    plat::Engine e;
    plat::screen::SetSize(c.w, c.h);
    auto& parent = e.CreateObject("parent");
    parent.SetLocalScale({2, 2, 2});
    auto& o = e.CreateObject("bg", &parent);
    o.Add<SpriteStretch>();
    e.RunFrame(1.0 / 60);
    EXPECT_NEAR(o.localScale().x, c.k, 1e-6) << c.w << "x" << c.h;
    EXPECT_NEAR(o.localScale().y, c.k, 1e-6) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(o.localScale().z, 1.05f);
    // Local scale: under a scaled parent the world size doubles.
    EXPECT_NEAR(o.worldScale().x, 2 * c.k, 1e-5);
  }
  plat::screen::SetSize(1280, 720);
}

TEST(CameraViewportHandler, SizesTheCameraForEitherConstraint) {
  struct Case {
    int constraint;
    float aspect, size, height, width;
  } cases[] = {{1, 0.5f, 5, 10, 5}, {0, 2.0f, 2.5f, 5, 10}};
  for (const auto& c : cases) {
    plat::Engine e;
    auto& cam = e.CreateObject("cam");
    cam.SetPosition({3, 1, -10});
    auto& camera = cam.Add<plat::Camera>();
    camera.aspectOverride = c.aspect;
    camera.orthographic = true;
    // Fields are set before the creation step, as scene data does, by adding to an inactive object.
    cam.SetActiveFlag(false);
    auto& h = cam.Add<CameraViewportHandler>();
    h.UnitsSize = 10;
    h.constraint = c.constraint;
    cam.SetActiveFlag(true);
    EXPECT_FLOAT_EQ(camera.orthoSize, c.size);
    EXPECT_FLOAT_EQ(h.Height(), c.height);
    EXPECT_FLOAT_EQ(h.Width(), c.width);
    EXPECT_EQ(h.MiddleCenter(), (plat::Vec3{3, 1, 0}));
    EXPECT_EQ(h.TopRight(), (plat::Vec3{3 + c.width / 2, 1 + c.height / 2, 0}));
    EXPECT_EQ(CameraViewportHandler::Instance.get(), &h);
  }
}

TEST(CameraViewportHandler, AddsTheCameraItNeeds) {
  plat::Engine e;
  auto& o = e.CreateObject("cam");
  auto& h = o.Add<CameraViewportHandler>();
  ASSERT_NE(o.Get<plat::Camera>(), nullptr);
  EXPECT_EQ(h.camera.get(), o.Get<plat::Camera>());
}

}  // namespace
