// Scene data at the edges: reading files and JSON, paths to the children of wide parents, nesting
// depth, numbers beyond their field's range, curve evaluation for any time, and the file cache
// letting go of files whose templates point back at them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "fresh_dir.h"
#include "platform/anim/curve.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/value.h"
#include "platform/data/scene_file.h"
#include "platform/diag/probe.h"
#include "props/props.h"

namespace {

TEST(JsonDepth, NestingBeyondTheLimitIsAnErrorNotACrash) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {std::string(200, '[') + std::string(200, ']'), true},
      {std::string(100, '{'), false},  // malformed, and shallow: the parser's own message
      {std::string(300, '[') + std::string(300, ']'), false},
      {std::string(100000, '[') + std::string(100000, ']'), false},
      // Brackets inside strings do not count.
      {"[\"" + std::string(1000, '[') + "\"]", true},
  };
  for (const Case& c : cases) {
    plat::Value v;
    std::string error;
    EXPECT_EQ(plat::Value::FromJson(c.text, v, error), c.ok) << c.text.substr(0, 40) << error;
    if (!c.ok && c.text.size() > 500) {
      EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    }
  }
}

// What the scene loader, the driver and web answers all read: kinds, key order, repeated keys,
// nesting, and text that is not JSON (which leaves the target as it was).
TEST(JsonRead, ReadsEveryKindAndKeepsTheFilesKeyOrder) {
  using V = plat::Value;
  struct Case {
    std::string text;
    V want;
  } cases[] = {
      {"null", V()},
      {" true ", V(true)},
      {"false", V(false)},
      {"-5", V(-5)},
      {"9223372036854775807", V(int64_t{9223372036854775807})},
      {"1.5", V(1.5)},
      {"1e3", V(1000.0)},
      {R"("a\nb\u00e9\"")", V("a\nb\xc3\xa9\"")},
      {"[]", V(V::Array{})},
      {"{}", V(V::Object{})},
      {"[1, [2, []], {}]", V(V::Array{V(1), V(V::Array{V(2), V(V::Array{})}), V(V::Object{})})},
      {R"({"b": 1, "a": [true, null]})",
       V(V::Object{{"b", V(1)}, {"a", V(V::Array{V(true), V()})}})},
      // A repeated key keeps its first place and takes the last value.
      {R"({"a": 1, "b": 2, "a": {"c": 3}})",
       V(V::Object{{"a", V(V::Object{{"c", V(3)}})}, {"b", V(2)}})},
      {R"({"x": [{"y": [1, {"z": "w"}]}, 2], "v": {"u": {}}})",
       V(V::Object{
           {"x",
            V(V::Array{V(V::Object{{"y", V(V::Array{V(1), V(V::Object{{"z", V("w")}})})}}), V(2)})},
           {"v", V(V::Object{{"u", V(V::Object{})}})}})},
      {"[\"" + std::string(40, 'x') + "\"]", V(V::Array{V(std::string(40, 'x'))})},
  };
  for (const Case& c : cases) {
    V got;
    std::string error;
    ASSERT_TRUE(V::FromJson(c.text, got, error)) << c.text << ": " << error;
    EXPECT_EQ(got, c.want) << c.text << " read as " << got.ToJson();
    EXPECT_EQ(got.IsInt(), c.want.IsInt()) << c.text;
  }
}

TEST(JsonRead, TextThatIsNotJsonFailsWithTheParsersPlaceAndLeavesTheTarget) {
  for (const char* text :
       {"", "[1,]", R"({"a" 1})", "[1] 2", "tru", R"({"a": [1, {"b": ]}})", "[\"x"}) {
    plat::Value v("kept");
    std::string error;
    EXPECT_FALSE(plat::Value::FromJson(text, v, error)) << text;
    EXPECT_NE(error.find("parse error at line 1, column"), std::string::npos)
        << text << ": " << error;
    EXPECT_EQ(v, plat::Value("kept")) << text;
  }
}

// Scene files, build lists and pictures are read whole: every byte of a file, and a failure, not a
// crash, for what cannot be read.
TEST(TextFileRead, ReadsEveryByteOfAFileAndCopesWithWhatIsNoFile) {
  auto dir = testing_support::FreshTempDir("text-read");
  std::string big(300'000, 'x');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i % 256);
  struct Case {
    std::string path;
    bool write;  // the file is written with `want` first
    bool ok;
    std::string want;
  } cases[] = {
      {(dir / "big.bin").string(), true, true, big},
      {(dir / "small.json").string(), true, true, "{\"a\": 1}\n"},
      {(dir / "empty.json").string(), true, true, ""},
      {dir.string(), false, false, ""},  // a folder: its read fails (it used to abort)
      {(dir / "absent.json").string(), false, false, ""},
  };
  for (const Case& c : cases) {
    if (c.write) std::ofstream(c.path, std::ios::binary) << c.want;
    std::string got = "before";
    EXPECT_EQ(plat::ReadTextFile(c.path, got), c.ok) << c.path;
    EXPECT_TRUE(got == (c.ok ? c.want : "before")) << c.path << ": " << got.size() << " bytes";
  }
  // A file whose stated size is 0 but which has text (the kernel's files).
  std::string status;
  ASSERT_TRUE(plat::ReadTextFile("/proc/self/status", status));
  EXPECT_NE(status.find("Pid:"), std::string::npos);
}

// Paths in scene data name the first child of each name, however many children a parent has
// (the loader indexes wide parents); a name no child has is still an error.
TEST(ScenePaths, ReferencesFindTheFirstChildOfThatNameUnderWideAndNarrowParents) {
  auto dir = testing_support::FreshTempDir("scene-paths");
  auto probe = [](const std::string& label, const std::string& target = "") {
    std::string p = R"({"type": "Probe", "label": ")" + label + "\"";
    if (!target.empty()) p += R"(, "target": ")" + target + "\"";
    return "[" + p + "}]";
  };
  std::string level = R"({"name": "Level", "children": [)";
  for (int c = 0; c < 40; ++c) {
    // C5 twice: the first one (index 5) is meant.
    const std::string name = c == 30 ? "C5" : "C" + std::to_string(c);
    level +=
        R"({"name": ")" + name + R"(", "components": )" + probe("kid " + std::to_string(c)) + "},";
  }
  level += R"({"name": "Deep", "children": [)";
  for (int g = 0; g < 20; ++g)
    level += std::string(g ? "," : "") + R"({"name": "G)" + std::to_string(g) +
             R"(", "components": )" + probe("grandkid " + std::to_string(g)) + "}";
  level +=
      R"(]}, {"name": "Few", "children": [{"name": "A", "components": )" + probe("few A") + "}]}]}";
  const struct {
    const char* path;
    const char* label;  // of the object found; nullptr: the load fails
  } cases[] = {
      {"/Level/C5", "kid 5"},           {"/Level/C39", "kid 39"},
      {"/Level/C0", "kid 0"},           {"/Level/Deep/G19", "grandkid 19"},
      {"/Level/Deep/G0", "grandkid 0"}, {"/Level/Few/A", "few A"},
      {"/Level/C30", nullptr},          {"/Level/Deep/G20", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::ofstream(dir / "paths.json")
        << R"({"objects": [)" << level << R"(, {"name": "Ref", "components": )"
        << probe("ref", c.path) << "}]}";
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "p", "file": "paths.json"}]})";
    plat::ClearSceneFileCache();
    plat::Engine e;
    std::string error;
    ASSERT_TRUE(e.UseBuildList((dir / "build.json").string(), error)) << error;
    ASSERT_EQ(e.LoadSceneAtOnce(0), c.label != nullptr);
    if (!c.label) {
      EXPECT_NE(e.TakeLoadError().value_or("").find(std::string("no object at \"") + c.path),
                std::string::npos);
      continue;
    }
    const auto* ref = e.FindByPath("/Ref")->Get<plat::diag::Probe>();
    ASSERT_TRUE(ref && ref->target.get());
    EXPECT_EQ(ref->target.get()->Get<plat::diag::Probe>()->label, c.label);
  }
}

// Of several components whose type's own load check complains, the error names the first in
// engine order: an object's own before its children's, earlier siblings first.
TEST(SceneLoadChecks, TheFirstComplaintInEngineOrderIsTheOneReported) {
  auto dir = testing_support::FreshTempDir("load-checks");
  const std::string skin =
      R"({"name": "skin3", "children": [{"name": "VideoButton", "components": [{"type": "Image"},
         {"type": "Button"}, {"type": "VideoBtn"}]}]})";
  const std::string modes =
      R"({"name": "Modes", "components": [{"type": "ShowJlVideo", "unClockNum": 1}], "children": [
         {"name": "coin", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
         {"name": "skin4", "children": [{"name": "VideoButton", "components": [{"type": "Image"},
         {"type": "Button"}, {"type": "VideoBtn"}]}]}]})";
  const struct {
    std::string children;
    const char* says;
  } cases[] = {
      {skin + "," + modes, "/Canvas/skin3/VideoButton: VideoBtn"},
      {modes + "," + skin, "/Canvas/Modes: ShowJlVideo"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "checks.json")
        << R"({"objects": [{"name": "Canvas", "children": [)" << c.children << "]}]}";
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "c", "file": "checks.json"}]})";
    plat::ClearSceneFileCache();
    plat::Engine e;
    std::string error;
    ASSERT_TRUE(e.UseBuildList((dir / "build.json").string(), error)) << error;
    EXPECT_FALSE(e.LoadSceneAtOnce(0));
    const std::string said = e.TakeLoadError().value_or("");
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

TEST(Curve, EvaluatesSafelyForAnyTime) {
  plat::AnimationCurve curve({{0, 0, 0, 0}, {0.3f, 0.5f, 0, 0}, {1, 0.01f, 0, 0}});
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float time, value;
  } cases[] = {{-1, 0},    {0, 0},       {0.3f, 0.5f}, {1, 0.01f},
               {5, 0.01f}, {inf, 0.01f}, {-inf, 0},    {std::nanf(""), 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << c.time;
  EXPECT_FLOAT_EQ(plat::AnimationCurve().Evaluate(std::nanf("")), 0);
  plat::AnimationCurve single({{2, 7, 0, 0}});
  EXPECT_FLOAT_EQ(single.Evaluate(std::nanf("")), 7);
}

// A scene file's inline templates point back at their file; clearing the cache must still free it.
TEST(SceneFileCache, ClearingFreesFilesWithInlineTemplates) {
  std::string error;
  std::weak_ptr<const plat::SceneFile> weak;
  {
    auto file = plat::ReadSceneFile(std::string(TOYHUNT_FIXTURE_DIR) + "/props/props.json", error);
    ASSERT_TRUE(file) << error;
    ASSERT_FALSE(file->templates.empty());
    weak = file;
  }
  plat::ClearSceneFileCache();
  EXPECT_TRUE(weak.expired());
}

// What a component holds keeps its template, and the file for the templates it names, alive.
TEST(SceneFileCache, ATemplateHeldByAComponentOutlivesTheCache) {
  plat::Engine e;
  std::string error;
  ASSERT_TRUE(e.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/props/build.json", error))
      << error;
  ASSERT_TRUE(e.LoadSceneAtOnce(0));
  auto* spawn = e.FindFirst<pointinstant>();
  ASSERT_NE(spawn, nullptr);
  plat::ClearSceneFileCache();
  plat::SceneObject* copy = e.CopyTemplate(spawn->g, {1, 2, 3}, {});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Crate");
}

}  // namespace
