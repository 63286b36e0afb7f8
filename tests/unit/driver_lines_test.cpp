// The driver's contract for what it reads: each malformed or failing line gives its exit code
// (2 bad line, 1 failed expectation) and the message a script author sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/game_app.h"
#include "fresh_dir.h"

namespace {

struct Line {
  // May hold several script lines split by \n; they run in order in one driver, so "dt 0\nseconds
  // 1e300" sets the step before seconds uses it.
  const char* script;
  int code;
  // A fragment looked for anywhere in stderr, so text printed around it does not fail the case.
  const char* message;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Line; without
// it a failing case would be printed as raw bytes.
void PrintTo(const Line& l, std::ostream* os) {
  *os << l.script;
}

class DriverLine : public testing::TestWithParam<Line> {};

TEST_P(DriverLine, GivesItsCodeAndMessage) {
  const Line& c = GetParam();
  // ctest runs the cases in parallel: one data folder each.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  // Both names of a parameterised test hold a slash: "Commands/DriverLine" and
  // "GivesItsCodeAndMessage/0" become "Commands-DriverLineGivesItsCodeAndMessage-0", one folder
  // name and not a nested path.
  std::string name = std::string(info->test_suite_name()) + info->name();
  std::replace(name.begin(), name.end(), '/', '-');
  auto dir = testing_support::FreshTempDir("driver-lines-" + name);
  app::Options options = app::Options::Headless(dir.string(), TOYHUNT_ASSET_DIR);
  // Must be set before Start. The addresses and counts in the cases below, such as /B/Hidden and
  // the 5 Probe, belong to this fixture and change with it.
  options.buildFile = std::string(TOYHUNT_FIXTURE_DIR) + "/engine/build.json";
  app::GameApp game;
  std::string error;
  ASSERT_TRUE(game.Start(options, error)) << error;
  app::Driver driver(game);
  std::istringstream script(c.script);
  // Capture begins after Start, so start-up output cannot satisfy a message check. It has to end
  // before the checks, as gtest allows one stderr capture at a time.
  testing::internal::CaptureStderr();
  int code = driver.Run(script);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, c.code) << err;
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DriverLine,
    testing::Values(
        Line{"frames", 2, "bad line: frames takes 1 argument(s)"},
        Line{"frames -1", 2, "frames takes a count"}, Line{"dt x", 2, "dt takes seconds"},
        // Numbers far beyond any run: the clock would overflow, or the run would never end.
        Line{"frames 99999999999999999999", 2, "frames takes a count up to 10000000"},
        Line{"frames 10000001", 2, "frames takes a count up to 10000000"},
        Line{"dt 1e308", 2, "dt takes seconds from 0 to 3600"},
        Line{"seconds 1e300", 2, "seconds: more than 10000000 frames at this dt"},
        Line{"dt 0\nseconds 1e300", 0, ""}, Line{"dt 0.5\nframes 2", 0, ""},
        Line{"input move 1e39 0", 2, "input takes numbers in float range"},
        Line{"nosuch 1", 2, "unknown command nosuch"},
        Line{"call /A", 2, "call ADDR Type.method [ARG...]"},
        Line{"call /A Probe.NoSuch", 2, "Probe has no operation NoSuch taking 0 argument(s)"},
        Line{"input move 1", 2, "input takes 3 argument(s)"},
        Line{"input fly 1", 2, "unknown input fly"},
        Line{"input jump 2", 2, "input flags take 0 or 1"},
        Line{"host a b c d", 2, "host OBJECT METHOD [VALUE]"},
        Line{"store set k int 99999999999", 2, "store set KEY int takes a 32-bit integer"},
        Line{"screen 0 10", 2, "screen WIDTH HEIGHT"},
        Line{"load #9", 2, "no scene with build index 9"},
        Line{"click /A/Nope", 1, "no object at /A/Nope (no child Nope)"},
        Line{"frames 1\n\"open", 2, "script line 2: \"open: unclosed quote"}));

// A malformed expectation gives 2, a well-formed one that does not hold gives 1. The two /B/Hidden
// cases ask opposite questions of one object, so exactly one of them can pass.
INSTANTIATE_TEST_SUITE_P(
    Expectations, DriverLine,
    testing::Values(
        Line{"expect", 2, "expect what?"},
        Line{"expect colour /A", 2, "unknown expectation colour"},
        Line{"expect active", 2, "expect takes 2 argument(s)"},
        Line{"expect inactive /B/Hidden", 0, ""},
        Line{"expect active /B/Hidden", 1, "failed: expected /B/Hidden active, found it inactive"},
        Line{"expect position /A 1 2", 2, "expect position ADDR X Y Z [TOL]"},
        Line{"expect scale /A 1 1 x", 2, "expect scale takes numbers"},
        Line{"expect no-host M x", 2, "expect host METHOD [ARG...] | expect no-host"},
        Line{"expect scene #x", 2, "bad scene index #x"},
        Line{"expect scene second #1", 1, "expected scene second #1, found \"first\" (#0)"},
        Line{"expect count Probe 2", 1, "expected 2 Probe, found 5"},
        Line{"expect field @Probe Probe.label \"b\"", 1,
             "expected Probe.label = b at @Probe, found \"a\""}));

}  // namespace
