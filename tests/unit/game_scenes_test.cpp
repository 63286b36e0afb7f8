// Every scene the game ships loads without an error and runs a second of frames, so a broken
// reference or a misspelt field in the assets fails here rather than in front of a player.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fresh_dir.h"
#include "platform/core/engine.h"
#include "run_toyhunt.h"

namespace {

TEST(GameScenes, EverySceneLoadsAndRuns) {
  plat::BuildList build;
  std::string error;
  ASSERT_TRUE(plat::BuildList::Load(std::string(TOYHUNT_ASSET_DIR) + "/build.json", build, error))
      << error;
  auto dir = testing_support::FreshTempDir("game-scenes");
  std::string script = (dir / "all.txt").string();
  {
    std::ofstream out(script);
    for (const auto& e : build.indexed)
      out << "load #" << e.buildIndex << "\nframes 60\nexpect scene #" << e.buildIndex << "\n";
    for (const auto& e : build.named)
      out << "load \"" << e.name << "\"\nframes 60\nexpect scene \"" << e.name << "\"\n";
  }
  auto r = testing_support::RunToyhunt("--headless --seed 1 --data-dir " + (dir / "data").string() +
                                       " --script " + script);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string& out = r.output;
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

}  // namespace
