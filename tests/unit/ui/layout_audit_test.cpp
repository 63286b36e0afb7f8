// The layout audit on small scenes: a clean screen at several shapes and a modal panel opened
// over it, and one finding of each kind on a faulty screen.
#include "platform/diag/layout_audit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../fresh_dir.h"
#include "../run_toyhunt.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/render/camera.h"
#include "platform/ui/widgets.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class Audit : public ::testing::Test {
 protected:
  void Load(const char* scene) {
    plat::SetAssetRoot(TOYHUNT_FIXTURE_DIR "/layout");
    std::string error;
    ASSERT_TRUE(engine_.UseBuildList(TOYHUNT_FIXTURE_DIR "/layout/build.json", error)) << error;
    ASSERT_TRUE(engine_.LoadSceneAtOnce(scene));
    engine_.RunFrame(1.0 / 60);
  }
  void TearDown() override {
    plat::settings::Set("ui.safeArea", "");
    plat::screen::SetSize(1280, 720);
  }
  plat::Engine engine_;
};

TEST_F(Audit, AnchoredScreenIsCleanAtEveryShapeAndUnderItsModalPanel) {
  Load("clean");
  const int sizes[][2] = {{800, 600}, {1280, 720}, {2560, 1080}, {2340, 1080}};
  for (const auto& s : sizes) {
    plat::screen::SetSize(s[0], s[1]);
    EXPECT_THAT(plat::diag::AuditLayout(), IsEmpty()) << s[0] << "x" << s[1];
  }
  plat::settings::Set("ui.safeArea", "80,0,80,30");
  EXPECT_THAT(plat::diag::AuditLayout(), IsEmpty()) << "with a safe area";
  engine_.FindByPath("/Canvas/Dialog")->SetActiveFlag(true);
  EXPECT_THAT(plat::diag::AuditLayout(), IsEmpty()) << "the dialog covers the screen by design";
}

TEST_F(Audit, ReportsEachKindOfFault) {
  Load("faults");
  plat::screen::SetSize(1280, 720);
  std::vector<std::string> found = plat::diag::AuditLayout();
  ASSERT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
  EXPECT_THAT(found[0], HasSubstr("outside the screen: /Canvas/Edge (Button)"));
  EXPECT_THAT(found[1], HasSubstr("covered: /Canvas/Start (Button)"));
  EXPECT_THAT(found[1], HasSubstr("by /Canvas/Message (Text)"));
  EXPECT_THAT(found[2], HasSubstr("text overflows: /Canvas/Squeezed (Text)"));
  EXPECT_THAT(found[2], HasSubstr("…"));
  // The component's text stays what it was set to; only the drawing is cut.
  EXPECT_EQ(engine_.FindByPath("/Canvas/Squeezed")->Get<plat::Text>()->text, "这段文字放不下");
  // A button laid out against the whole screen sits in the notch once there is one.
  plat::settings::Set("ui.safeArea", "0,0,60,0");
  found = plat::diag::AuditLayout();
  ASSERT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
  EXPECT_THAT(found[3], HasSubstr("outside the safe area: /Canvas/Bleed/Side (Button)"));
}

TEST(AuditDriver, ExpectLayoutCleanFailsWithTheFindings) {
  auto dir = testing_support::FreshTempDir("layout-audit");
  std::ofstream(dir / "script.txt") << "load faults\nframes 1\nexpect layout clean\n";
  auto r = testing_support::RunToyhunt("--headless --data-dir " + (dir / "data").string() +
                                       " --build " TOYHUNT_FIXTURE_DIR
                                       "/layout/build.json --assets " TOYHUNT_FIXTURE_DIR
                                       "/layout --script " +
                                       (dir / "script.txt").string());
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_THAT(r.output, HasSubstr("layout not clean at 1280x720:"));
  EXPECT_THAT(r.output, HasSubstr("outside the screen: /Canvas/Edge (Button)"));
}

TEST(TextFit, ShrinksToFitThenCutsWithAnEllipsis) {
  ASSERT_TRUE(plat::text::Available());
  int w = 0, h = 0;
  ASSERT_TRUE(plat::text::Measure("开始游戏", 24, w, h));
  EXPECT_GT(w, 0);
  struct Case {
    const char* text;
    float boxW, boxH;
    int px;  // expected size; 0: cut at the minimum
  } cases[] = {
      {"开始游戏", 1000, 100, 24},                // fits as set
      {"开始游戏", w * 0.8f, 100, 0},             // needs a smaller size: some px below 24
      {"开始游戏开始游戏开始游戏", 30, 100, -1},  // cut
      {"一\n二\n三\n四", 200, h * 1.5f, -1},      // too many lines: the kept one ends in "…"
  };
  for (const auto& c : cases) {
    plat::text::Fitted f = plat::text::Fit(c.text, 24, 12, c.boxW, c.boxH);
    EXPECT_TRUE(f.measured);
    if (c.px > 0) {
      EXPECT_EQ(f.px, c.px) << c.text;
      EXPECT_FALSE(f.cut);
      EXPECT_EQ(f.shown, c.text);
    } else if (c.px == 0) {
      EXPECT_LT(f.px, 24);
      EXPECT_GE(f.px, 12);
      EXPECT_FALSE(f.cut);
    } else {
      EXPECT_TRUE(f.cut) << c.text;
      EXPECT_EQ(f.px, 12);
      EXPECT_THAT(f.shown, ::testing::EndsWith("…"));
      int sw, sh;
      ASSERT_TRUE(plat::text::Measure(f.shown, 12, sw, sh));
      EXPECT_LE(sw, c.boxW + 0.5f) << f.shown;
    }
  }
}

}  // namespace
