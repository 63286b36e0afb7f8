// Desktop window options and what a windowed run says without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/options.h"
#include "fresh_dir.h"
#include "run_toyhunt.h"

namespace {

// Checks window options in two ways: by parsing command lines in process, and by launching the
// program where no display is on offer. The table of the first test holds accepted lines, whose
// size and fullscreen flag are then compared, and refused ones, whose error must name the option.
TEST(WindowOptions, SizeAndFullscreenParse) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    int w, h;
    bool fullscreen;
  } cases[] = {
      {{}, true, 1280, 720, false},
      {{"--window", "800x600"}, true, 800, 600, false},
      {{"--window", "1080X2340", "--fullscreen"}, true, 1080, 2340, true},
      {{"--window", "800"}, false, 0, 0, false},
      {{"--window", "800x600x3"}, false, 0, 0, false},
      {{"--window", "10x10"}, false, 0, 0, false},
      {{"--window", "-800x600"}, false, 0, 0, false},
      {{"--window"}, false, 0, 0, false},
  };
  for (const auto& c : cases) {
    // The program name takes slot 0, as in a real argv, so the options start at 1.
    std::vector<char*> argv{const_cast<char*>("toyhunt")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    app::Options o;
    std::string error;
    // "(none)" stands for the bare --window too, which has no value to show.
    std::string shown = c.args.size() > 1 ? c.args[1] : "(none)";
    ASSERT_EQ(app::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error), c.ok)
        << shown;
    if (!c.ok) {
      EXPECT_NE(error.find("--window"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(o.windowWidth, c.w) << shown;
    EXPECT_EQ(o.windowHeight, c.h) << shown;
    EXPECT_EQ(o.fullscreen, c.fullscreen) << shown;
  }
}

TEST(WindowOptions, WindowedRunWithoutADisplaySaysSoInOneLineAndExitsTwo) {
  auto dir = testing_support::FreshTempDir("no-display");
  // Without --headless the run wants a window; env -u drops the display variables, so a desktop
  // session cannot supply one.
  auto r = testing_support::RunToyhunt("--frames 2 --data-dir " + dir.string(),
                                       "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
}

}  // namespace
