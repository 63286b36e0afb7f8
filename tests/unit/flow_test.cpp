#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/startup_screens.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"
#include "progress/gamemanager.h"
#include "progress/ui_manager.h"
#include "progress/uiend.h"

namespace {

namespace fs = std::filesystem;

// Records "level" as the frame step sees it, after the gamemanager (it sits later in engine order).
class LevelWatch : public plat::Component {
 public:
  static std::vector<int> seen;
  void OnFrame() override { seen.push_back(plat::engine().store().GetInt("level")); }
  static void Describe(plat::TypeBuilder<LevelWatch>&) {}
};
std::vector<int> LevelWatch::seen;
plat::AutoRegister<LevelWatch> registerWatch("LevelWatch");

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process-wide values start as at app start; each test is its own "run".
    gamemanager::instance = {};
    UiManager::instance = {};
    UIEND::curShow = false;
    Splansh2024::isNoFirst = false;
    plat::log::SetEnabled(true);
    plat::log::SetPrintToStderr(false);
    plat::settings::Clear();
    plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
    plat::ui::RegisterTypes();
    dir_ = fs::temp_directory_path() /
           ("flow_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    engine_.SetStore(plat::Store::Open(dir_));
  }
  void TearDown() override {
    plat::log::SetPrintToStderr(true);
    plat::log::SetEnabled(true);
    fs::remove_all(dir_);
  }
  void UseGameBuild() {
    std::string error;
    ASSERT_TRUE(engine_.UseBuildList(std::string(TOYHUNT_ASSET_DIR) + "/build.json", error))
        << error;
  }
  void Frame() { engine_.RunFrame(1.0 / 60); }

  plat::Engine engine_;
  plat::input::InputSystem& input_ =
      engine_.AddSystem(std::make_unique<plat::input::InputSystem>());
  fs::path dir_;
};

TEST_F(FlowTest, NextLevelFromTheLastSceneDrawsEveryLevelButTheLast) {
  UseGameBuild();
  const int count = engine_.BuildSceneCount();
  ASSERT_GE(count, 5) << "needs two or more level scenes";
  std::set<int> drawn;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    plat::random::Seed(seed);
    ASSERT_TRUE(engine_.LoadSceneAtOnce(count - 1));
    engine_.store().Delete("Level");
    UIEND* panel = engine_.FindFirst<UIEND>(true);
    ASSERT_NE(panel, nullptr);
    panel->NextLevel();
    EXPECT_EQ(engine_.store().GetInt("Level", -1), 1);
    Frame();
    drawn.insert(engine_.ActiveSceneIndex());
  }
  std::set<int> expected;
  for (int i = 3; i <= count - 2; ++i) expected.insert(i);
  EXPECT_EQ(drawn, expected);
}

TEST_F(FlowTest, DevKeysRunResetBeforeAdvanceWithinOneFrame) {
  plat::settings::Set("dev", "1");
  plat::BuildList build;
  build.indexed.push_back({"keys", std::string(TOYHUNT_FIXTURE_DIR) + "/flow/keys.json", 0});
  engine_.SetBuildList(std::move(build));
  ASSERT_TRUE(engine_.LoadSceneAtOnce(0));
  Frame();
  engine_.store().SetInt("level", 2);
  LevelWatch::seen.clear();
  input_.QueuePress(plat::input::Key::A);
  input_.QueuePress(plat::input::Key::N);
  const uint64_t loads = engine_.SceneLoadCount();
  Frame();
  // A reset "level" to 0, then N raised it to 1 (N first would have left 0 after the reset).
  ASSERT_EQ(LevelWatch::seen.size(), 1u);
  EXPECT_EQ(LevelWatch::seen[0], 1);
  EXPECT_EQ(engine_.SceneLoadCount(), loads + 1);
  // The reloaded scene found no "firsttime" and wrote the defaults again.
  EXPECT_EQ(engine_.store().GetInt("level", -1), 0);
  EXPECT_TRUE(engine_.store().Has("firsttime"));
}

TEST_F(FlowTest, DevKeysNeedADevelopmentRun) {
  for (const char* dev : {"", "0", "yes"}) {
    plat::settings::Set("dev", dev);
    plat::BuildList build;
    build.indexed.push_back({"keys", std::string(TOYHUNT_FIXTURE_DIR) + "/flow/keys.json", 0});
    engine_.SetBuildList(std::move(build));
    ASSERT_TRUE(engine_.LoadSceneAtOnce(0));
    Frame();
    engine_.store().SetInt("level", 1);
    engine_.store().SetInt("coin", 5);
    const uint64_t loads = engine_.SceneLoadCount();
    input_.QueuePress(plat::input::Key::A);
    input_.QueuePress(plat::input::Key::N);
    Frame();
    EXPECT_EQ(engine_.SceneLoadCount(), loads) << "dev=" << dev;
    EXPECT_EQ(engine_.store().GetInt("level"), 1) << "dev=" << dev;
    EXPECT_EQ(engine_.store().GetInt("coin"), 5) << "dev=" << dev;
    EXPECT_TRUE(engine_.store().Has("firsttime")) << "dev=" << dev;
  }
}

TEST_F(FlowTest, SplashSwitchesTheGameLogOffButLinesAreStillCaptured) {
  UseGameBuild();
  ASSERT_TRUE(engine_.LoadSceneAtOnce(0));
  EXPECT_TRUE(plat::log::Enabled());
  plat::log::ClearCapture();
  Frame();
  EXPECT_FALSE(plat::log::Enabled());
  ASSERT_FALSE(plat::log::Captured().empty());
  EXPECT_EQ(plat::log::Captured().back().text, "!isNoFirst");
}

// The instance slots outlive an engine; a later engine (the next test) reuses component slots, so
// a handle left behind would name one of its components: the HUD would not take its slot, and a
// scene without a gamemanager would see a stray one.
TEST(ProcessWideInstances, ALaterEngineStartsWithEmptySlots) {
  plat::ui::RegisterTypes();
  gamemanager::instance = {};
  UiManager::instance = {};
  {
    plat::Engine first;
    plat::SceneObject& level = first.CreateObject("Level");
    level.Add<UiManager>();
    level.Add<gamemanager>();
    ASSERT_TRUE(UiManager::instance);
    ASSERT_TRUE(gamemanager::instance);
  }
  plat::Engine second;
  plat::SceneObject& filler = second.CreateObject("Filler");
  filler.Add<plat::Text>();
  filler.Add<plat::Text>();  // the component slots the first engine's HUD and gamemanager had
  EXPECT_EQ(gamemanager::instance.get(), nullptr);
  UiManager& hud = second.CreateObject("HUD").Add<UiManager>();
  EXPECT_EQ(UiManager::instance.get(), &hud);
}

}  // namespace
