// A hidden UI element (UiRect.hidden) stays active and running but is neither drawn, hit, audited
// nor heard: its children with it, and the sounds the rewards screens place on their controls.
#include <gtest/gtest.h>

#include "audio/sound_on_show.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/diag/layout_audit.h"
#include "platform/render/camera.h"
#include "platform/ui/widgets.h"
#include "rewards/spin_ticks.h"

namespace {

// Hangs a few controls under a modal 600 x 400 panel in the middle of a 1280 x 720 screen and
// flips the panel's hidden flag to see what stops. Element and Sounding build the pieces, frames
// let the components run, and the checks read hit tests, audit findings and the components' own
// counters. Every test first proves that the thing works while shown, so the silence or the missed
// hit afterwards points to the flag.
constexpr double kFrame = 1.0 / 60;

class Hidden : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set first: Sounding loads its clip by a path relative to this root.
    plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
    plat::screen::SetSize(1280, 720);
    canvas_ = &engine_.CreateObject("Canvas");
    canvas_->Add<plat::UiRect>();
    canvas_->Add<plat::UiCanvas>();
    panel_ = &Element("Panel", canvas_, {600, 400});
    panel_->Get<plat::UiRect>()->modal = true;
  }
  plat::SceneObject& Element(const char* name, plat::SceneObject* parent, plat::Vec2 size) {
    plat::SceneObject& o = engine_.CreateObject(name, parent);
    o.Add<plat::UiRect>().extent = size;
    return o;
  }
  plat::UiRect& PanelRect() { return *panel_->Get<plat::UiRect>(); }
  plat::SoundEmitter& Sounding(plat::SceneObject& o) {
    auto& s = o.Add<plat::SoundEmitter>();
    // Kept quiet at start, so any sound heard later was triggered by the component under test.
    s.playOnStart = false;
    std::string error;
    s.clip = plat::LoadSoundClip("sounds/reward_tick.wav", error);
    EXPECT_TRUE(s.clip) << error;
    return s;
  }
  plat::Engine engine_;
  plat::SceneObject* canvas_ = nullptr;
  plat::SceneObject* panel_ = nullptr;
};

TEST_F(Hidden, NeitherDrawnNorHitNorAuditedWhileItKeepsRunning) {
  plat::SceneObject& button = Element("Button", panel_, {200, 60});
  button.Add<plat::Image>();
  button.Add<plat::Button>();
  // Off the screen's edge: a finding while it is drawn.
  plat::SceneObject& edge = Element("Edge", panel_, {200, 60});
  // Centre at 640 + 600 = 1240, so the 200 wide button runs to 1340 on a 1280 screen.
  edge.Get<plat::UiRect>()->placement = {600, 0};
  edge.Add<plat::Button>();
  engine_.RunFrame(kFrame);
  EXPECT_TRUE(plat::ui::Shown(button));
  EXPECT_EQ(plat::ui::HitTest(640, 360), &button);
  EXPECT_EQ(plat::diag::AuditLayout().size(), 1u);

  // No frame runs between the flag and the checks, so the queries must read it at once.
  PanelRect().hidden = true;
  EXPECT_TRUE(button.activeInTree());
  EXPECT_FALSE(plat::ui::Shown(button)) << "a hidden ancestor hides its children";
  EXPECT_FALSE(plat::ui::Shown(*panel_));
  EXPECT_EQ(plat::ui::HitTest(640, 360), nullptr) << "not even its modal rect takes the tap";
  EXPECT_TRUE(plat::diag::AuditLayout().empty());

  PanelRect().hidden = false;
  EXPECT_EQ(plat::ui::HitTest(640, 360), &button);
}

TEST_F(Hidden, TheWheelTicksOncePerSectorEdgeOnlyWhileShown) {
  plat::SceneObject& disc = Element("Disc", panel_, {300, 300});
  plat::SoundEmitter& tick = Sounding(disc);
  auto& ticks = disc.Add<rewards::SpinTicks>();
  engine_.RunFrame(kFrame);
  // The disc's angle adds up over the rows: 20, 25, 65, 165, 165. The fourth turn passes 67.5,
  // 112.5 and 157.5 together.
  struct Turn {
    float degrees;  // turned in one frame
    int ticks;      // total since the start
    const char* why;
  };
  // Edges lie at 22.5 + 45 k degrees.
  const Turn turns[] = {
      {20, 0, "still inside the first sector"},
      {5, 1, "past the edge at 22.5"},
      {40, 1, "up to 65, short of the next edge"},
      {100, 2, "several edges in one frame make one tick"},
      {0, 2, "standing still"},
  };
  for (const Turn& t : turns) {
    disc.Rotate({0, 0, t.degrees});
    engine_.RunFrame(kFrame);
    EXPECT_EQ(ticks.ticks(), t.ticks) << t.why;
  }
  EXPECT_TRUE(tick.IsSounding());
  PanelRect().hidden = true;
  // From 165 to 210 passes the edge at 202.5, so a shown wheel would tick here.
  disc.Rotate({0, 0, 45});
  engine_.RunFrame(kFrame);
  EXPECT_EQ(ticks.ticks(), 2) << "a wheel put away turns unheard";
}

TEST_F(Hidden, ANoticeChimesEachTimeItOpensWhereItIsSeen) {
  plat::SceneObject& notice = Element("Notice", panel_, {300, 100});
  // Closed before SoundOnShow is added, so that setting up the notice does not count as an
  // opening.
  notice.SetActiveFlag(false);
  plat::SoundEmitter& chime = Sounding(notice);
  auto& show = notice.Add<audio::SoundOnShow>();
  engine_.RunFrame(kFrame);
  EXPECT_EQ(show.plays(), 0) << "closed at the start";
  notice.SetActiveFlag(true);
  EXPECT_EQ(show.plays(), 1);
  EXPECT_TRUE(chime.IsSounding());
  notice.SetActiveFlag(false);
  notice.SetActiveFlag(true);
  EXPECT_EQ(show.plays(), 2);
  // Closed first, so that the next activation is a real opening and only the hidden panel can keep
  // it quiet.
  notice.SetActiveFlag(false);
  PanelRect().hidden = true;
  notice.SetActiveFlag(true);
  EXPECT_EQ(show.plays(), 2) << "opened on a screen put away";
}

}  // namespace
