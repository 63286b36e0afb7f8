// A store written by an earlier build of the game (tests/fixtures/stores/saved, made by
// tools/store_fixture/make.sh) must read back the same through today's code: progress keys and
// the skin family, the scene-flow key, the wallet and sign-in keys, and unlock keys named after
// objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/ad_buttons.h"
#include "platform/core/assets.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/diag/probe.h"
#include "platform/log/log.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"
#include "progress/gamemanager.h"
#include "rewards/ad_more.h"

namespace {

namespace fs = std::filesystem;

class SavedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::RegisterTypes();
    plat::diag::RegisterTypes();
    plat::log::SetPrintToStderr(false);
    plat::log::ClearCapture();
    gamemanager::instance = {};
    plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
    std::string pattern = (fs::temp_directory_path() / "saved-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy_file(fs::path(TOYHUNT_FIXTURE_DIR) / "stores/saved/store.db", dir_ / "store.db");
  }
  void TearDown() override {
    plat::log::SetPrintToStderr(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // An engine on the saved store with a build list from the fixtures (or the game's own).
  std::unique_ptr<plat::Engine> Start(const std::string& build) {
    auto e = std::make_unique<plat::Engine>();
    e->SetStore(plat::Store::Open(dir_));
    std::string error;
    EXPECT_TRUE(e->UseBuildList(build, error)) << error;
    return e;
  }
  fs::path dir_;
};

TEST_F(SavedStoreTest, ProgressKeysReadBackAndFirstRunWritesNothing) {
  plat::Engine e;
  e.SetStore(plat::Store::Open(dir_));
  auto& gm = e.CreateObject("Progress").Add<gamemanager>();  // created: "firsttime" is present
  struct Case {
    const char* what;
    int32_t got, want;
  };
  const Case cases[] = {
      {"count", gm.getcountActive(), 2},
      {"coin", gm.getcoin(), 37},
      {"level", gm.getLevel(), 2},
      {"playerCounter", gm.getplayerCounter(), 6},
      {"pourcentage", gm.getpourcentage(), 55},
      {"activSkin", gm.getactivSkin(), 3},
      {"menu", gm.getMenuActive(), 4},
      {"skin0", gm.getskin(0), 1},
      {"skin1", gm.getskin(1), 0},
      {"skin4", gm.getskin(4), 1},
      {"skin12", gm.getskin(12), 1},
      {"skin-3", gm.getskin(-3), 1},
      {"skin9 (never written)", gm.getskin(9), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // "Level" and "Coin" are other keys than "level" and "coin".
  EXPECT_EQ(e.store().GetInt("Level"), 1);
  EXPECT_EQ(e.store().GetInt("Coin"), 5);
}

TEST_F(SavedStoreTest, WalletAndSignInPickUpWhereTheyStopped) {
  plat::clock::SetZone("UTC+8");
  plat::clock::SetNowUtcMs(1729821720000 + 60000);  // a minute after "beforeTime": no stamina yet
  rewards::AdMore::onceGame = true;
  auto e = Start(std::string(TOYHUNT_FIXTURE_DIR) + "/rewards/build.json");
  ASSERT_TRUE(e->LoadSceneAtOnce("rewards")) << e->TakeLoadError().value_or("");
  e->RunFrame(1.0 / 60);
  auto text = [&](const char* path) {
    plat::SceneObject* o = e->FindByPath(path);
    plat::Text* t = o ? o->Get<plat::Text>() : nullptr;
    return t ? t->text : std::string("(missing)");
  };
  EXPECT_EQ(text("/RewardsUI/主页/金币/Value"), "5");
  EXPECT_EQ(text("/RewardsUI/主页/体力/Value"), "9");
  EXPECT_EQ(e->store().GetString("beforeTime"), "1729821720000");
  // Signed on day 25 already: the same day is not claimable again.
  bool oldDay = false;
  for (const plat::log::Line& line : plat::log::Captured()) oldDay |= line.text == "oldDay";
  EXPECT_TRUE(oldDay) << "sign-in saw day 25 as a new day";
  EXPECT_EQ(e->store().GetInt("WEEK"), 1);
}

TEST_F(SavedStoreTest, UnlockKeysNamedAfterObjectsKeepModesAndItemsOpen) {
  auto e = Start(std::string(TOYHUNT_FIXTURE_DIR) + "/host/build.json");
  ASSERT_TRUE(e->LoadSceneAtOnce("modes")) << e->TakeLoadError().value_or("");
  e->RunFrame(1.0 / 60);
  e->RunFrame(1.0 / 60);
  struct Case {
    const char* path;
    bool badge;
  };
  const Case cases[] = {
      {"/Canvas/Modes/按钮_挑战关卡/VideoBadge", false},
      {"/Canvas/Modes/按钮_关卡_蘑菇派对/VideoBadge", false},  // unlocked by a reward
      {"/Canvas/Modes/按钮_沙盒后院/VideoBadge", true},
  };
  for (const Case& c : cases) EXPECT_EQ(e->FindByPath(c.path) != nullptr, c.badge) << c.path;
  plat::SceneObject* video = e->FindByPath("/Canvas/宝箱/VideoButton");
  ASSERT_NE(video, nullptr);
  EXPECT_FALSE(video->activeInTree()) << "the item unlocked by its video stays unlocked";
}

}  // namespace
