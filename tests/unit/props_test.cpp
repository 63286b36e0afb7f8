// A shot in flight stands still at time scale 0 and goes on afterwards.
#include "props/props.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

TEST(bulletgo, FlightStopsAtTimeScaleZero) {
  plat::Engine e;
  auto& shot = e.CreateObject("shot");
  shot.SetWorldEuler({0, 90, 0});  // flies along +x
  auto& b = shot.Add<bulletgo>();
  b.speed = 10;
  for (int i = 0; i < 30; ++i) e.RunFrame(1.0 / 60);  // past the 0.2 s shake
  plat::Vec3 flying = shot.position();
  EXPECT_GT(flying.x, 2.0f);
  e.SetTimeScale(0);
  for (int i = 0; i < 30; ++i) e.RunFrame(1.0 / 60);
  EXPECT_EQ(shot.position(), flying);
  e.SetTimeScale(1);
  e.RunFrame(0.5);
  EXPECT_NEAR(shot.position().x, flying.x + 5, 1e-3);
}
