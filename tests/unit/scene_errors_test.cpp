// Broken scene files: the driver exits with 2 and one error line names the file, the object path,
// the component and the field. Runs the real executable so a crash would show as a signal.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fresh_dir.h"
#include "run_toyhunt.h"

namespace {

using testing_support::RunResult;

RunResult RunDriver(const std::string& args) {
  return testing_support::RunToyhunt("--headless " + args + " --script - </dev/null");
}

std::filesystem::path TempDir(const std::string& name) {
  return testing_support::FreshTempDir("scene-errors-" + name);
}

struct Case {
  const char* file;
  std::vector<const char*> mustContain;
};

class BrokenScene : public testing::TestWithParam<Case> {};

TEST_P(BrokenScene, ExitsTwoWithOneLineNamingWhere) {
  const Case& c = GetParam();
  auto dir = TempDir(std::filesystem::path(c.file).stem().string());
  std::string scene = std::string(TOYHUNT_FIXTURE_DIR) + "/broken/" + c.file;
  std::ofstream(dir / "build.json")
      << R"({"scenes": [{"name": "bad", "file": ")" << scene << R"("}]})";
  RunResult r = RunDriver("--data-dir " + (dir / "data").string() + " --build " +
                          (dir / "build.json").string());
  EXPECT_EQ(r.exitCode, 2) << r.output;
  for (const char* part : c.mustContain)
    EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
  // One line, not one from the engine and another from the executable.
  size_t lines = 0;
  for (size_t at = r.output.find(c.file); at != std::string::npos;
       at = r.output.find(c.file, at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScene,
    testing::Values(
        Case{"malformed.json", {"malformed JSON"}},
        Case{"not_an_object.json", {"must be a JSON object"}},
        Case{"unknown_type.json", {"/Canvas/Panel", "NoSuchThing", "unknown component type"}},
        Case{"unknown_field.json", {"/Canvas/Panel", "Probe", "colour", "unknown field"}},
        Case{"wrong_type.json", {"/Canvas/Panel", "Probe", "logFrames", "expected integer"}},
        Case{"broken_reference.json", {"/Canvas/Panel", "Probe", "target", "/Canvas/Nowhere"}},
        Case{"broken_binding.json", {"/Canvas/Panel", "Button", "onClick", "Fly"}},
        Case{"unknown_key.json", {"/Canvas/Panel", "KeyAction", "no key named \"Esc\""}},
        Case{"missing_picture.json", {"/Canvas/Panel", "Image", "sprite", "pictures/none.png"}},
        // An unlock key named like another stored key would overwrite it (an inactive button
        // counts: the holder finds it too).
        Case{"unlock_named_coin.json",
             {"/Canvas/Modes: ShowJlVideo: /Canvas/Modes/coin", "\"coin\"", "progress key"}},
        Case{"unlock_item_named_skin.json",
             {"/Canvas/skin3/VideoButton", "VideoBtn", "\"skin3\"", "skin key"}},
        Case{"huge_float.json", {"/Canvas/Panel", "Probe", "waitSeconds", "beyond float range"}},
        Case{"infinite_number.json", {"number overflow"}},
        Case{"huge_integer.json", {"/Canvas/Panel", "Probe", "logFrames", "integer out of range"}},
        Case{"huge_position.json", {"/Canvas/Panel", "position", "beyond float range"}}),
    [](const testing::TestParamInfo<Case>& param) {
      return std::filesystem::path(param.param.file).stem().string();
    });

TEST(BrokenSceneLater, ALoadRequestedDuringPlayStopsTheDriverWithTwo) {
  auto dir = TempDir("later");
  std::string script = (dir / "s.txt").string();
  std::ofstream(script) << "frames 1\nload broken\nframes 1\nexpect scene first\n";
  RunResult r =
      testing_support::RunToyhunt("--headless --data-dir " + (dir / "data").string() + " --build " +
                                  TOYHUNT_FIXTURE_DIR + "/engine/build.json --script " + script);
  EXPECT_EQ(r.exitCode, 2) << r.output;
  const std::string& out = r.output;
  EXPECT_NE(out.find("broken.json: /Canvas/Panel: Probe: label: expected string"),
            std::string::npos)
      << out;
}

// Nesting far deeper than any scene (a 200 KB file of brackets) is refused with one line instead
// of overflowing the stack in the recursive conversion.
TEST(BrokenSceneDeep, DeepNestingIsRefusedWithOneLine) {
  auto dir = TempDir("deep");
  const size_t depth = 100000;
  std::ofstream(dir / "deep.json") << R"({"objects": [{"name": "A", "components": [{"type": )"
                                   << std::string(depth, '[') << std::string(depth, ']') << "}]}]}";
  std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "deep", "file": "deep.json"}]})";
  RunResult r = RunDriver("--data-dir " + (dir / "data").string() + " --build " +
                          (dir / "build.json").string());
  EXPECT_EQ(r.exitCode, 2) << r.output.substr(0, 2000);
  EXPECT_NE(r.output.find("deep.json: malformed JSON: nested deeper than"), std::string::npos)
      << r.output.substr(0, 2000);
}

// A folder where a file should be is a read that fails with one line (it used to abort the run).
TEST(BrokenSceneFolder, AFolderNamedAsTheBuildListOrASceneExitsTwo) {
  auto dir = TempDir("folder");
  std::filesystem::create_directories(dir / "level.json");
  std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "a", "file": "level.json"}]})";
  const struct {
    std::string build;
    const char* says;
  } cases[] = {
      {(dir / "build.json").string(), "level.json: cannot read the file"},
      {(dir / "level.json").string(), "level.json: cannot read the build list"},
  };
  for (const auto& c : cases) {
    RunResult r = RunDriver("--data-dir " + (dir / "data").string() + " --build " + c.build);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

TEST(BadOption, ExitsTwo) {
  EXPECT_EQ(RunDriver("--no-such-option").exitCode, 2);
  EXPECT_EQ(RunDriver("--host carrier-pigeon").exitCode, 2);
  EXPECT_EQ(RunDriver("--tz Mars/Olympus").exitCode, 2);
}

}  // namespace
