// Clip playback on a creature-like tree: the agent's speed picks and paces the clips, the
// controller's states override them, and changes cross-fade.
#include "platform/anim/clip_playback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/state_animation.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/nav/nav.h"

namespace {

using plat::Vec3;
using plat::anim::ClipPlayback;
using plat::anim::StateAnimation;
using plat::nav::NavAgent;

constexpr double kDt = 1.0 / 60;

class ClipScene : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetAssetRoot(TOYHUNT_FIXTURE_DIR "/models");
    e.AddSystem(std::make_unique<plat::nav::NavSystem>());
    std::string error;
    ASSERT_TRUE(e.UseBuildList(TOYHUNT_FIXTURE_DIR "/models/build.json", error)) << error;
    ASSERT_TRUE(e.LoadSceneAtOnce(0));
    for (plat::SceneObject* o : e.Roots())
      if (o->name() == "Creature") creature = o;
    ASSERT_NE(creature, nullptr);
    agent = creature->Get<NavAgent>();
    controller = creature->Children()[0]->Get<StateAnimation>();
    play = creature->Children()[0]->Children()[0]->Get<ClipPlayback>();
    ASSERT_TRUE(agent && controller && play);
    Seconds(0.5);
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i) e.RunFrame(kDt);
  }
  // Where the posed tip joint puts its own tip (one unit above it at rest).
  Vec3 TipEnd() const { return play->nodeMatrices()[1].Point({0, 1, 0}); }

  plat::Engine e;
  plat::SceneObject* creature = nullptr;
  NavAgent* agent = nullptr;
  StateAnimation* controller = nullptr;
  ClipPlayback* play = nullptr;
};

TEST_F(ClipScene, SpeedPicksTheClipAndItsRate) {
  EXPECT_EQ(play->clip(), "idle");
  EXPECT_FLOAT_EQ(play->rate(), 1);
  ASSERT_TRUE(agent->GoTo({0, 0, 15}));
  struct Step {
    float speed;
    const char* clip;
    float rate;
  };
  // Walk below the middle of the authored speeds (1 and 3), run above it; rate = speed / authored.
  const Step steps[] = {{1.2f, "walk", 1.2f}, {1.8f, "walk", 1.8f}, {2.7f, "run", 0.9f}};
  for (const Step& s : steps) {
    agent->speed = s.speed;
    Seconds(0.5);
    EXPECT_EQ(play->clip(), s.clip) << s.speed;
    EXPECT_NEAR(play->rate(), s.rate, 0.03) << s.speed;
    EXPECT_FLOAT_EQ(play->fadeWeight(), 1) << s.speed;
  }
  agent->Stop();
  Seconds(0.5);
  EXPECT_EQ(play->clip(), "idle");
}

TEST_F(ClipScene, AControllerStateNamingAClipPlaysItOnceWithACrossFade) {
  ASSERT_TRUE(agent->GoTo({0, 0, 15}));
  Seconds(0.5);
  ASSERT_EQ(play->clip(), "walk");
  controller->Play("scream");
  Seconds(0.1);  // half the 0.2 s fade
  EXPECT_EQ(play->clip(), "scream");
  EXPECT_NEAR(play->fadeWeight(), 0.5f, 0.02f);
  EXPECT_NEAR(play->clipTime(), 0.1f, 0.02f);  // rate 1 whatever the speed
  Seconds(1);
  // Held at its end: the tip turned 90 degrees (about glTF z, -z here) and stays there.
  EXPECT_FLOAT_EQ(play->clipTime(), 0.5f);
  Vec3 end = TipEnd();
  EXPECT_NEAR(end.x, 1, 1e-3);
  EXPECT_NEAR(end.y, 1, 1e-3);
  // Playing the state again starts the clip again.
  controller->Play("scream");
  Seconds(0.05);
  EXPECT_LT(play->clipTime(), 0.1f);
  // Back to a locomotion state: speed decides again.
  controller->Play("idle");
  Seconds(0.5);
  EXPECT_EQ(play->clip(), "walk");
}

}  // namespace
