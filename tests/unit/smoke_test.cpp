/*
 * Builds an engine and checks that a created object reports its given name.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"

TEST(EngineSmoke, Creates) {
  plat::Engine e;
  auto& o = e.CreateObject("x");
  EXPECT_EQ(o.name(), "x");
}
