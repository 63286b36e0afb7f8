#include "rewards/ad_more.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/diag/probe.h"
#include "platform/log/log.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"

namespace {

using rewards::AdMore;

// A store of its own in a fresh folder: the engine's default folder can repeat across test
// processes.
struct FreshStore {
  std::filesystem::path dir;
  FreshStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rewards-test-XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~FreshStore() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  void Attach(plat::Engine& e) const { e.SetStore(plat::Store::Open(dir)); }
};
constexpr double kFrame = 1.0 / 60;

class RewardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene's pictures and sounds.
    plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
    plat::ui::RegisterTypes();
    plat::diag::RegisterTypes();
    plat::log::SetPrintToStderr(false);
    plat::log::ClearCapture();
    plat::clock::SetZone("UTC+8");
    plat::clock::SetNowUtcMs(1729850400000);  // 2024-10-25 18:00 at UTC+8
    AdMore::onceGame = true;
    ASSERT_FALSE(store.dir.empty());
    store.Attach(e);
    std::string error;
    ASSERT_TRUE(e.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/rewards/build.json", error))
        << error;
    ASSERT_TRUE(e.LoadSceneAtOnce("rewards")) << e.TakeLoadError().value_or("");
    e.RunFrame(kFrame);  // start-up
    ad = e.FindFirst<AdMore>();
    ASSERT_NE(ad, nullptr);
    Find("抽奖")->SetActiveFlag(true);
  }
  static std::string LastError() {
    const auto& lines = plat::log::Captured();
    return lines.empty() ? std::string() : lines.back().text;
  }
  void TearDown() override { plat::log::SetPrintToStderr(true); }

  // A path of child names below the rewards root.
  plat::SceneObject* Find(std::initializer_list<const char*> path) {
    plat::SceneObject* o = &ad->object();
    for (const char* name : path) o = o ? o->FindChild(name) : nullptr;
    return o;
  }
  plat::SceneObject* Find(const char* name) { return Find({name}); }
  void Click(std::initializer_list<const char*> path) {
    plat::SceneObject* o = Find(path);
    ASSERT_NE(o, nullptr);
    plat::ui::Tap(*o);
  }
  void Spin(int x) {
    ad->setNextDraw(x);
    Click({"抽奖", "主抽奖", "领取"});
  }
  // The close button also hides the panel (scene data); the panel is shown again for the next
  // press.
  void Close() {
    Click({"抽奖", "主抽奖", "关闭"});
    EXPECT_FALSE(Find("抽奖")->activeFlag());
    Find("抽奖")->SetActiveFlag(true);
  }
  plat::SceneObject* Disc() { return Find({"抽奖", "主抽奖", "wheelVideo"}); }
  float DiscZ() { return Disc()->worldEuler().z; }
  bool Logged(const std::string& line) {
    const auto& lines = plat::log::Captured();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const plat::log::Line& l) { return l.text == line; });
  }
  // Frames until the spin ends; -1 when it is still turning after `limit` frames.
  int RunUntilStopped(int limit = 60 * 60) {
    for (int i = 1; i <= limit; ++i) {
      e.RunFrame(kFrame);
      if (!ad->spinning()) return i;
    }
    return -1;
  }
  int Coin() { return e.store().GetInt("Coin"); }

  FreshStore store;
  plat::Engine e;
  AdMore* ad = nullptr;
};

TEST(RewardsDrawTable, SectorsAndChances) {
  struct Case {
    int x, sector;
  } cases[] = {{100, 1}, {96, 1}, {95, 0}, {86, 0}, {85, 6}, {76, 6}, {75, 5}, {66, 5},
               {65, 2},  {56, 2}, {55, 7}, {11, 7}, {10, 4}, {4, 4},  {3, 3},  {0, 3}};
  for (const Case& c : cases) EXPECT_EQ(rewards::SectorForDraw(c.x), c.sector) << "x = " << c.x;
  int count[8] = {};
  for (int x = 0; x <= 100; ++x) ++count[rewards::SectorForDraw(x)];
  const int expected[8] = {10, 5, 10, 4, 7, 10, 10, 45};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(count[r], expected[r]) << "sector " << r;
}

TEST_F(RewardsTest, SpinPressDrawsLogsAndShowsThePrize) {
  struct Case {
    int x, sector;
    const char* prize;
  } cases[] = {{96, 1, "40"}, {95, 0, "35"}, {11, 7, "15"}, {10, 4, "10"}, {3, 3, "5"}};
  for (const Case& c : cases) {
    Spin(c.x);
    EXPECT_TRUE(Logged("随机到 " + std::to_string(c.x))) << c.x;
    EXPECT_TRUE(Logged(std::string(c.prize) + "抽奖金币，目标值" + std::to_string(c.sector * 45)))
        << c.x;
    EXPECT_EQ(ad->raffle()->r, c.sector);
    EXPECT_TRUE(ad->raffle()->isMoving);
    EXPECT_EQ(Find({"抽奖", "领取", "Text金币"})->Get<plat::Text>()->text,
              std::string(c.prize) + "金币");
    Close();  // lets the next press start a new spin
    EXPECT_FALSE(ad->raffle()->isMoving);
    EXPECT_TRUE(ad->spinning());
  }
}

TEST_F(RewardsTest, NeverStopsBefore8Seconds) {
  Spin(95);  // sector 0
  bool passedWindow = false;
  // 479 frames: curTime stays under 8 (480 float sums of 1/60 already pass it).
  for (int frame = 1; frame <= 479; ++frame) {
    e.RunFrame(kFrame);
    ASSERT_TRUE(ad->spinning()) << "frame " << frame;
    ASSERT_TRUE(ad->raffle()->isMoving);
    if (DiscZ() <= 22.5f) passedWindow = true;
  }
  EXPECT_TRUE(passedWindow);
  int frames = RunUntilStopped();
  ASSERT_GT(frames, 0);
  EXPECT_LE(DiscZ(), 22.5f);
}

// Each case places the disc just before a window in the last frame before 8 s have passed (where
// the curve left the disc does not matter) and follows it in.
TEST_F(RewardsTest, StopWindowIsAPlainDifference) {
  struct Case {
    int x;
    float placeAt, low, high;
  } cases[] = {
      {95, 300, 0, 22.5f},        // sector 0: 337.5 to 360 does not count
      {11, 250, 292.5f, 337.5f},  // sector 7
  };
  for (const Case& c : cases) {
    Close();
    Spin(c.x);
    for (int i = 0; i < 479; ++i) e.RunFrame(kFrame);
    ASSERT_TRUE(ad->spinning());
    Disc()->SetLocalEuler({0, 0, c.placeAt});
    bool sawWrapZone = false;
    float z = c.placeAt;
    int frames = 0;
    while (ad->spinning() && frames < 3600) {
      e.RunFrame(kFrame);
      ++frames;
      if (!ad->spinning()) break;
      z = DiscZ();
      if (z >= 337.5f) sawWrapZone = true;
      EXPECT_FALSE(z >= c.low && z <= c.high) << "still turning inside the window at " << z;
    }
    ASSERT_FALSE(ad->spinning());
    z = DiscZ();
    EXPECT_GE(z, c.low);
    EXPECT_LE(z, c.high);
    if (c.x == 95) {
      EXPECT_TRUE(sawWrapZone);
    }
    // The turn near the stop is far below the 45-degree window.
    EXPECT_LT(std::fabs(z - c.low), 5.0f);
  }
}

TEST_F(RewardsTest, PressDuringSpinIgnoredAndCloseAllowsANewSpinFromTheCurrentAngle) {
  Spin(96);
  for (int i = 0; i < 60; ++i) e.RunFrame(kFrame);
  plat::log::ClearCapture();
  Spin(3);
  EXPECT_FALSE(Logged("随机到 3"));
  EXPECT_EQ(ad->raffle()->r, 1);
  Close();
  EXPECT_FALSE(ad->raffle()->isMoving);
  e.RunFrame(kFrame);  // the closed spin keeps turning
  float before = DiscZ();
  Click({"抽奖", "主抽奖", "领取"});  // the draw of 3 is still pending
  EXPECT_TRUE(Logged("随机到 3"));
  EXPECT_EQ(ad->raffle()->r, 3);
  e.RunFrame(kFrame);  // the new spin's first frame does not move the disc
  EXPECT_FLOAT_EQ(DiscZ(), before);
  int frames = RunUntilStopped();
  ASSERT_GT(frames, 8 * 60 - 2);  // counted from the new press: the old spin's time is gone
  EXPECT_NEAR(DiscZ(), 135, 22.5);
}

TEST_F(RewardsTest, ClaimsPayTheLatestSpinOnceOrTwice) {
  plat::SceneObject* dialog = Find({"抽奖", "领取"});
  plat::SceneObject* notice = Find({"抽奖", "领取成功"});
  // No spin yet: nothing is paid and the claim has no effect.
  dialog->SetActiveFlag(true);
  Click({"抽奖", "领取", "双倍领取"});
  Click({"抽奖", "领取", "单倍领取"});
  EXPECT_EQ(Coin(), 0);
  EXPECT_FALSE(e.store().Has("Coin"));
  EXPECT_TRUE(dialog->activeFlag());
  EXPECT_FALSE(notice->activeFlag());
  dialog->SetActiveFlag(false);

  Spin(11);  // sector 7: 15 coins
  ASSERT_GT(RunUntilStopped(), 0);
  EXPECT_FALSE(ad->raffle()->isMoving);
  // The claim dialog opens 2 s after the stop: on the 120th frame at 1/60 s.
  for (int i = 1; i < 120; ++i) {
    e.RunFrame(kFrame);
    ASSERT_FALSE(dialog->activeFlag()) << "frame " << i;
  }
  e.RunFrame(kFrame);
  EXPECT_TRUE(dialog->activeFlag());
  Click({"抽奖", "领取", "双倍领取"});
  EXPECT_EQ(Coin(), 30);
  EXPECT_EQ(Find({"主页", "金币", "Value"})->Get<plat::Text>()->text, "30");
  EXPECT_FALSE(dialog->activeFlag());
  EXPECT_TRUE(notice->activeFlag());
  dialog->SetActiveFlag(true);
  Click({"抽奖", "领取", "单倍领取"});
  EXPECT_EQ(Coin(), 45);
}

// An empty coin text ends the claim after the payment: the dialog stays open, no notice.
TEST_F(RewardsTest, ClaimWithoutCoinTextStopsAfterPaying) {
  Spin(11);  // sector 7: 15 coins, drawn at the press
  plat::SceneObject* dialog = Find({"抽奖", "领取"});
  dialog->SetActiveFlag(true);
  ad->金币Txt = {};
  Click({"抽奖", "领取", "单倍领取"});
  EXPECT_EQ(Coin(), 15);
  EXPECT_TRUE(dialog->activeFlag());
  EXPECT_FALSE(Find({"抽奖", "领取成功"})->activeFlag());
}

TEST_F(RewardsTest, TimeScaleZeroFreezesTheDiscAndTheClaimDialog) {
  Spin(56);  // sector 2
  for (int i = 0; i < 120; ++i) e.RunFrame(kFrame);
  e.SetTimeScale(0);
  float z = DiscZ();
  for (int i = 0; i < 600; ++i) e.RunFrame(kFrame);
  EXPECT_FLOAT_EQ(DiscZ(), z);
  EXPECT_TRUE(ad->spinning());
  e.SetTimeScale(1);
  ASSERT_GT(RunUntilStopped(), 0);
  e.SetTimeScale(0);
  for (int i = 0; i < 600; ++i) e.RunFrame(kFrame);
  EXPECT_FALSE(Find({"抽奖", "领取"})->activeFlag());
  e.SetTimeScale(1);
  for (int i = 0; i < 120; ++i) e.RunFrame(kFrame);
  EXPECT_TRUE(Find({"抽奖", "领取"})->activeFlag());
}

TEST_F(RewardsTest, JudgeHaveTiLiResult) {
  e.store().SetInt("TiLi", 0);
  EXPECT_FALSE(ad->judgeHaveTiLi());
  EXPECT_EQ(e.store().GetInt("TiLi"), 0);
  EXPECT_TRUE(Find("体力")->activeFlag());
  e.store().SetInt("TiLi", 1);
  EXPECT_TRUE(ad->judgeHaveTiLi());
  EXPECT_EQ(e.store().GetInt("TiLi"), 0);
}

TEST_F(RewardsTest, ReloadLeavesTheNewInstanceAndItsWrites) {
  AdMore* first = ad;
  plat::Ref<AdMore> old(first);
  e.store().SetInt("WEEK", 7);
  e.store().SetInt("DAY", 1);
  ASSERT_TRUE(e.LoadSceneAtOnce("rewards"));
  EXPECT_EQ(e.FindAll<AdMore>().size(), 2u);
  e.RunFrame(kFrame);
  EXPECT_TRUE(old.Destroyed());
  ASSERT_EQ(e.FindAll<AdMore>().size(), 1u);
  EXPECT_EQ(e.store().GetInt("WEEK"), 0);
  EXPECT_TRUE(e.IsPersistent(e.FindFirst<AdMore>()->object()));
}

// A missing child abandons the rest of the start-up: later steps are not done.
TEST(RewardsStartUp, MissingChildAbandonsTheLaterSteps) {
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  plat::ui::RegisterTypes();
  plat::log::SetPrintToStderr(false);
  struct Case {
    std::vector<const char*> path;  // renamed before the start-up
    bool signWired, wheelWired, staminaSet, timer;
  } cases[] = {
      {{"签到", "主签到"}, false, false, false, false},
      {{"抽奖", "主抽奖", "关闭"}, true, false, false, false},
      {{"体力", "Window", "金币体力"}, true, true, true, false},
  };
  for (const Case& c : cases) {
    AdMore::onceGame = true;
    FreshStore store;
    plat::Engine e;
    store.Attach(e);
    std::string error;
    ASSERT_TRUE(e.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/rewards/build.json", error))
        << error;
    ASSERT_TRUE(e.LoadSceneAtOnce("rewards"));
    AdMore* ad = e.FindFirst<AdMore>();
    auto find = [&](std::vector<const char*> path) {
      plat::SceneObject* o = &ad->object();
      for (const char* name : path) o = o ? o->FindChild(name) : nullptr;
      return o;
    };
    find(c.path)->SetName("gone");
    e.RunFrame(kFrame);
    auto listeners = [&](std::vector<const char*> path) {
      plat::SceneObject* o = find(path);
      return o ? o->Get<plat::Button>()->onClick.ListenerCount() : 0u;
    };
    std::string label = c.path.back();
    EXPECT_EQ(listeners({"签到", "领取", "单倍领取"}) == 1, c.signWired) << label;
    EXPECT_EQ(listeners({"抽奖", "领取", "单倍领取"}) == 1, c.wheelWired) << label;
    EXPECT_EQ(e.store().Has("TiLiFirst"), c.staminaSet) << label;
    EXPECT_EQ(ad->IsCallPending("recoverTiLi"), c.timer) << label;
    EXPECT_EQ(listeners({"主页", "金币", "金币激励"}), 0u) << label;
    EXPECT_TRUE(e.IsPersistent(ad->object()));
  }
  plat::log::SetPrintToStderr(true);
}

// Without the disc the press ends after isMoving is set: presses are ignored until the close.
TEST_F(RewardsTest, MissingDiscBlocksSpinsUntilClosed) {
  Disc()->SetName("gone");
  Spin(96);
  EXPECT_TRUE(ad->raffle()->isMoving);
  EXPECT_FALSE(ad->spinning());
  plat::log::ClearCapture();
  Spin(3);
  EXPECT_FALSE(Logged("随机到 3"));
  Close();
  Click({"抽奖", "主抽奖", "领取"});
  EXPECT_TRUE(Logged("随机到 3"));
}

}  // namespace
