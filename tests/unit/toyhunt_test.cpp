// The toy hunt's objective refresh over counts and incomplete scene data, and the shipped levels'
// toy slots: on the navigation floor, reachable from the start and from each other.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "fresh_dir.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/scene_render.h"
#include "platform/ui/widgets.h"
#include "progress/lvlmanager.h"
#include "progress/playerctr.h"

namespace {

const std::vector<std::string> kNames = {"熊", "马", "球", "木", "车",
                                         "娃", "陀", "火", "鼓", "机"};

struct Hunt {
  plat::Engine e;
  plat::SceneObject* player = nullptr;
  playerctr* pickup = nullptr;
  lvlmanager* hunt = nullptr;
  plat::Image* picture = nullptr;
  plat::Text* line = nullptr;
  plat::Text* counter = nullptr;
  std::vector<plat::Sprite> pictures;

  explicit Hunt(size_t slots) {
    plat::ui::RegisterTypes();
    player = &e.CreateObject("Player");
    pickup = &player->Add<playerctr>();
    auto& hud = e.CreateObject("HUD");
    picture = &e.CreateObject("Picture", &hud).Add<plat::Image>();
    line = &e.CreateObject("Line", &hud).Add<plat::Text>();
    counter = &e.CreateObject("Count", &hud).Add<plat::Text>();
    auto& root = e.CreateObject("ToyHunt");
    for (size_t i = 0; i < slots; ++i)
      e.CreateObject("Slot" + std::to_string(i), &root).SetActiveFlag(false);
    hunt = &root.Add<lvlmanager>();
    for (size_t i = 0; i < 10; ++i) pictures.push_back(std::make_shared<plat::SpriteAsset>());
    hunt->sp = pictures;
    hunt->tx = kNames;
    hunt->img = picture;
    hunt->objerctiftxt = line;
    hunt->count = counter;
    e.RunFrame(1.0 / 60);  // first runs: the hunt finds the player and shows toy 1
  }
  bool SlotOn(size_t i) const { return hunt->object().Child(i)->activeFlag(); }
};

TEST(ToyHunt, FirstRunShowsTheFirstToy) {
  Hunt h(10);
  EXPECT_EQ(h.hunt->plr.get(), h.pickup);
  EXPECT_TRUE(h.SlotOn(0));
  for (size_t i = 1; i < 10; ++i) EXPECT_FALSE(h.SlotOn(i)) << i;
  EXPECT_EQ(h.picture->sprite, h.pictures[0]);
  EXPECT_EQ(h.line->text, "1 找到 熊");
  EXPECT_EQ(h.counter->text, "0/10");
}

TEST(ToyHunt, RefreshForEachCount) {
  struct Case {
    int count;
    const char* line;
    const char* counter;
  };
  // Past the tenth toy nothing changes: the line for the tenth toy and 9/10 stay.
  const Case cases[] = {{1, "2 找到 马", "1/10"},   {5, "6 找到 娃", "5/10"},
                        {9, "10 找到 机", "9/10"},  {10, "10 找到 机", "9/10"},
                        {11, "10 找到 机", "9/10"}, {1000, "10 找到 机", "9/10"}};
  Hunt h(10);
  for (const Case& c : cases) {
    h.pickup->toycount = c.count;
    h.hunt->nextoy();
    EXPECT_EQ(h.line->text, c.line) << c.count;
    EXPECT_EQ(h.counter->text, c.counter) << c.count;
    if (c.count <= 9) {
      EXPECT_TRUE(h.SlotOn(static_cast<size_t>(c.count))) << c.count;
      EXPECT_EQ(h.picture->sprite, h.pictures[static_cast<size_t>(c.count)]) << c.count;
    }
  }
  // Slots switched on earlier stay on; the others were never touched.
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(h.SlotOn(i), i == 0 || i == 1 || i == 5 || i == 9) << i;
}

TEST(ToyHunt, IncompleteSceneDataStopsTheRefreshWhereItIsMissing) {
  {
    Hunt h(3);  // slot 5 is missing: nothing changes
    h.pickup->toycount = 5;
    h.hunt->nextoy();
    EXPECT_EQ(h.line->text, "1 找到 熊");
    EXPECT_EQ(h.counter->text, "0/10");
  }
  {
    Hunt h(10);  // no name for toy 5: slot and picture change, the two lines stay
    h.hunt->tx.resize(5);
    h.pickup->toycount = 5;
    h.hunt->nextoy();
    EXPECT_TRUE(h.SlotOn(5));
    EXPECT_EQ(h.picture->sprite, h.pictures[5]);
    EXPECT_EQ(h.line->text, "1 找到 熊");
    EXPECT_EQ(h.counter->text, "0/10");
  }
  {
    Hunt h(10);  // no picture widget: only the slot changes
    h.hunt->img = {};
    h.pickup->toycount = 2;
    h.hunt->nextoy();
    EXPECT_TRUE(h.SlotOn(2));
    EXPECT_EQ(h.line->text, "1 找到 熊");
  }
  {
    Hunt h(10);  // no player: nothing at all
    h.hunt->plr = {};
    h.pickup->toycount = 2;
    h.hunt->nextoy();
    EXPECT_FALSE(h.SlotOn(2));
  }
}

// A ceiling over a floor point: some drawn box above head height that covers it (levels are
// indoors; a point without one looks up into the void).
bool Roofed(plat::Engine& e, plat::Vec3 p) {
  for (auto* v : e.FindAll<plat::MeshVisual>()) {
    plat::Vec3 c = v->object().position(), s = v->object().worldScale();
    if (c.y > 2.5f && std::abs(p.x - c.x) <= s.x / 2 && std::abs(p.z - c.z) <= s.z / 2) return true;
  }
  return false;
}

// The slots double as the creatures' roaming points: each must lie on the navigation mesh, and
// every one must be reachable from the player's start; the start and every slot are roofed.
TEST(ToyHunt, EveryLevelsSlotsAreOnTheConnectedFloor) {
  auto dir = testing_support::FreshTempDir("slots");
  app::Options options = app::Options::Headless((dir / "data").string(), TOYHUNT_ASSET_DIR);
  app::GameApp game;
  std::string error;
  ASSERT_TRUE(game.Start(options, error)) << error;
  plat::log::SetEnabled(false);  // the level's own progress lines
  plat::Engine& e = game.engine();
  for (int level = 3; level < e.BuildSceneCount(); ++level) {
    ASSERT_TRUE(e.LoadSceneAtOnce(level));
    e.RunFrame(1.0 / 60);
    auto* nav = e.system<plat::nav::NavSystem>();
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(nav->EnsureMesh());
    auto* hunt = e.FindFirst<lvlmanager>(true);
    ASSERT_NE(hunt, nullptr);
    ASSERT_EQ(hunt->object().ChildCount(), 10u) << level;
    plat::SceneObject* player = e.FindByPath("/Player");
    ASSERT_NE(player, nullptr);
    ASSERT_GE(player->ChildCount(), 3u);
    EXPECT_EQ(player->Child(2)->name(), "FacePoint");
    const plat::Vec3 start = player->position();
    EXPECT_TRUE(Roofed(e, start)) << level;
    for (plat::SceneObject* slot : hunt->object().Children()) {
      plat::Vec3 p = slot->position();
      plat::Vec3 onMesh;
      ASSERT_TRUE(nav->NearestPoint(p, onMesh, {0.2f, 0.5f, 0.2f})) << level << " " << slot->name();
      EXPECT_NEAR(onMesh.x, p.x, 0.05f) << level << " " << slot->name();
      EXPECT_NEAR(onMesh.z, p.z, 0.05f) << level << " " << slot->name();
      EXPECT_GT(nav->PathLength(start, p), 0) << level << " " << slot->name();
      EXPECT_TRUE(Roofed(e, p)) << level << " " << slot->name();
      ASSERT_EQ(slot->ChildCount(), 1u);
      plat::SceneObject* toy = slot->Child(0);
      EXPECT_TRUE(toy->HasTag("toy"));
      EXPECT_NE(toy->Get<plat::physics::BoxVolume>(), nullptr);
    }
  }
  plat::log::SetEnabled(true);
}

}  // namespace
