// Scene data at the edges: nesting depth, numbers beyond their field's range, curve evaluation for
// any time, and the file cache letting go of files whose templates point back at them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/anim/curve.h"
#include "platform/core/engine.h"
#include "platform/core/value.h"
#include "platform/data/scene_file.h"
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
