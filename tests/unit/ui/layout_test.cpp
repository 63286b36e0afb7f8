// Anchored layout: where rects land for corner, edge-stretched and centred elements across screen
// shapes, canvas match rules, the safe area, inherited scale and rotation, and the portrait
// letterbox.
#include "platform/ui/layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/ui/widgets.h"

namespace {

using plat::Vec2;

// Sets anchors, pivot, placement and extent on elements under a canvas and compares the pixel
// rects that come out with figures worked out by hand. Canvas and Element build the scene, On asks
// for the rect, ExpectRect compares it. Pixels count from the bottom left, y upwards, and at 1280
// x 720 one canvas unit is one pixel. Rects are asked for without running a frame, so a new screen
// size, setting or transform must show at once.
struct Rect {
  Vec2 low, high, pivot, placement, extent;
};

class Layout : public ::testing::Test {
 protected:
  void TearDown() override {
    // Screen size and safe area outlive engine_; left as they are, they would shift the rects of
    // later tests.
    plat::settings::Set("ui.safeArea", "");
    plat::screen::SetSize(1280, 720);
  }
  plat::SceneObject& Canvas(float match = 1) {
    auto& c = engine_.CreateObject("Canvas");
    c.Add<plat::UiRect>();
    c.Add<plat::UiCanvas>().match = match;
    return c;
  }
  // Extent is added to the span between the anchors: with equal anchors it is the size itself,
  // while -40 over a full 1280 stretch leaves 1240.
  plat::SceneObject& Element(plat::SceneObject& parent, const Rect& r, const char* name = "e") {
    auto& o = engine_.CreateObject(name, &parent);
    auto& rect = o.Add<plat::UiRect>();
    rect.anchorLow = r.low, rect.anchorHigh = r.high, rect.pivot = r.pivot;
    rect.placement = r.placement, rect.extent = r.extent;
    return o;
  }
  static plat::ui::ScreenRect On(const plat::SceneObject& o) {
    plat::ui::ScreenRect r;
    EXPECT_TRUE(plat::ui::RectOnScreen(o, r));
    return r;
  }
  plat::Engine engine_;
};

void ExpectRect(const plat::ui::ScreenRect& r, float x, float y, float w, float h,
                const std::string& what) {
  EXPECT_NEAR(r.x, x, 0.01f) << what;
  EXPECT_NEAR(r.y, y, 0.01f) << what;
  EXPECT_NEAR(r.w, w, 0.01f) << what;
  EXPECT_NEAR(r.h, h, 0.01f) << what;
}

TEST_F(Layout, AnchorsPivotAndPlacementAcrossScreenShapes) {
  // Pivot at the bottom right corner, 40 in from the edges: the left side is at 1280 - 40 - 130 =
  // 1110.
  const Rect corner{{1, 0}, {1, 0}, {1, 0}, {-40, 40}, {130, 130}};
  // At 2560 x 1080 the scale is 1.5, so the 40 units taken off the width are 60 px: 2560 - 60 =
  // 2500, starting at 30.
  const Rect topBar{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 80}};
  const Rect centred{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {200, 60}};
  const Rect leftColumn{{0, 0}, {0, 1}, {0, 0.5f}, {20, 0}, {100, -20}};
  struct Case {
    int w, h;
    const Rect* rect;
    float x, y, rw, rh;
  } cases[] = {
      {1280, 720, &corner, 1110, 40, 130, 130},
      // 800 x 600 matched to height: 0.8333 px per unit, the canvas is 960 units wide.
      {800, 600, &corner, 800 - 170 * 600.0f / 720, 40 * 600.0f / 720, 130 * 600.0f / 720,
       130 * 600.0f / 720},
      {1280, 720, &topBar, 20, 640, 1240, 80},
      {2560, 1080, &topBar, 30, 960, 2500, 120},
      {1280, 720, &centred, 540, 430, 200, 60},
      {800, 600, &centred, 400 - 100 * 600.0f / 720, 300 + 70 * 600.0f / 720, 200 * 600.0f / 720,
       60 * 600.0f / 720},
      {1280, 720, &leftColumn, 20, 10, 100, 700},
  };
  auto& canvas = Canvas();
  for (const auto& c : cases) {
    plat::screen::SetSize(c.w, c.h);
    auto& o = Element(canvas, *c.rect);
    ExpectRect(On(o), c.x, c.y, c.rw, c.rh, std::to_string(c.w) + "x" + std::to_string(c.h));
  }
}

TEST_F(Layout, MatchRuleScalesByWidthHeightOrABlend) {
  struct Case {
    // 0 scales by width / 1280, 1 by height / 720. At 0.5 on 2560 x 1080 the ratios 2 and 1.5 give
    // about 1.73, not the plain average 1.75.
    float match;
    int w, h;
    float scale;
  } cases[] = {
      {1, 1280, 720, 1},
      {1, 800, 600, 600.0f / 720},
      {0, 800, 600, 800.0f / 1280},
      {0, 2560, 1080, 2},
      {0.5f, 2560, 1080, std::sqrt(2 * 1.5f)},  // the geometric mean of 2 and 1.5
      {7, 800, 600, 600.0f / 720},              // out of range: clamped to height
  };
  for (const auto& c : cases) {
    plat::screen::SetSize(c.w, c.h);
    auto& canvas = Canvas(c.match);
    float expected = c.scale;
    EXPECT_NEAR(canvas.Get<plat::UiCanvas>()->ScaleFactor(), expected, 1e-4) << c.match;
    // The canvas is the screen in canvas units, so a full stretch reads back that size.
    auto& full = Element(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    Vec2 size = full.Get<plat::UiRect>()->RectSize();
    EXPECT_NEAR(size.x, c.w / expected, 0.01f);
    EXPECT_NEAR(size.y, c.h / expected, 0.01f);
  }
}

TEST_F(Layout, SafeAreaInsetsTheCanvasButNotRectsThatIgnoreIt) {
  plat::screen::SetSize(1280, 720);
  plat::settings::Set("ui.safeArea", "90,10,60,40");  // left, top, right, bottom
  auto& canvas = Canvas();
  auto& corner = Element(canvas, {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 100}});
  // Still 100 wide: the scale follows the full 720 px height, as the 670 px inside the insets
  // would give about 93.
  ExpectRect(On(corner), 1280 - 60 - 100, 40, 100, 100, "bottom-right corner");
  auto& fill = Element(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  ExpectRect(On(fill), 90, 40, 1130, 670, "stretched over the safe area");
  auto& bleed = Element(fill, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  bleed.Get<plat::UiRect>()->ignoreSafeArea = true;
  ExpectRect(On(bleed), 0, 0, 1280, 720, "ignoring the safe area, even when nested");
  // A bad value is reported and counts as no insets.
  plat::settings::Set("ui.safeArea", "lots");
  ExpectRect(On(corner), 1180, 0, 100, 100, "after a bad setting");
}

TEST_F(Layout, ScaleAndRotationTurnAboutThePivotAndCarryToChildren) {
  plat::screen::SetSize(1280, 720);
  auto& canvas = Canvas();
  auto& panel = Element(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
  auto& child = Element(panel, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50}});
  panel.SetLocalScale({0.5f, 0.5f, 1});
  ExpectRect(On(panel), 540, 310, 200, 100, "scaled panel");
  // The panel's top right corner is now at 740, 410; the child, halved to 50 x 25, hangs from it.
  ExpectRect(On(child), 690, 385, 50, 25, "its corner child shrinks with it");
  panel.SetLocalScale({1, 1, 1});
  panel.SetLocalEuler({0, 0, 90});
  ExpectRect(On(panel), 540, 160, 200, 400, "turned a quarter: its bounds stand upright");
  plat::ui::Placed placed;
  ASSERT_TRUE(plat::ui::Place(panel, placed));
  // Turned, the panel spans x 540 to 740 and y 160 to 560; unturned it spanned 440 to 840 and 260
  // to 460.
  EXPECT_TRUE(placed.Contains(640, 550));   // inside the turned rect
  EXPECT_FALSE(placed.Contains(800, 360));  // inside the unturned one only
}

TEST_F(Layout, PointerHitsTheTurnedRectAndStopsAtAModalPanel) {
  plat::screen::SetSize(1280, 720);
  auto& canvas = Canvas();
  auto& button = Element(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100}});
  button.Add<plat::Button>();
  button.SetLocalEuler({0, 0, 90});
  EXPECT_EQ(plat::ui::HitTest(640, 540), &button);  // in the upright, turned rect
  EXPECT_EQ(plat::ui::HitTest(820, 360), nullptr);  // where the unturned one would be
  auto& dialog = Element(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "dialog");
  // The dialog has no Button; its modal flag alone makes it take the tap from the button it
  // covers.
  dialog.Get<plat::UiRect>()->modal = true;
  EXPECT_EQ(plat::ui::HitTest(640, 540), &dialog);
}

// The area keeps the full width at 16:9 and is centred in whole pixels: 720 wide gives 405 high,
// and (1280 - 405) / 2 = 437.5 becomes 437.
TEST(Letterbox, PortraitWindowsGetACentredLandscapeArea) {
  struct Case {
    int w, h;
    plat::screen::Area area;
  } cases[] = {
      {1080, 2340, {0, 866, 1080, 608}},
      {720, 1280, {0, 437, 720, 405}},
      {1280, 720, {0, 0, 1280, 720}},
      {800, 800, {0, 0, 800, 800}},  // square is not portrait
  };
  for (const auto& c : cases) {
    plat::screen::SetWindowSize(c.w, c.h);
    plat::screen::Area a = plat::screen::InWindow();
    EXPECT_EQ(a.x, c.area.x);
    EXPECT_EQ(a.y, c.area.y) << c.w << "x" << c.h;
    // Width and Height report the area, not the window, so the bars are left out.
    EXPECT_EQ(plat::screen::Width(), c.area.w);
    EXPECT_EQ(plat::screen::Height(), c.area.h) << c.w << "x" << c.h;
  }
  // This test has no fixture to restore the size for it.
  plat::screen::SetSize(1280, 720);
}

}  // namespace
