// A scroll text on a small canvas at 1280 x 720: the lines it shows and where its marker sits as it
// scrolls by calls, by a drag and by the mouse wheel, within the text's ends.
#include "platform/ui/scroll_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/pointers.h"
#include "platform/ui/widgets.h"

namespace {

class Scroll : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::screen::SetSize(1280, 720);
    plat::ui::ReleaseAllPointers();
    plat::SceneObject& root = engine_.CreateObject("Canvas");
    root.Add<plat::UiCanvas>();
    auto& fill = root.Add<plat::UiRect>();
    fill.anchorLow = {0, 0};
    fill.anchorHigh = {1, 1};
    fill.extent = {0, 0};
    // 400 x 200 in the middle: four lines of 50 px.
    plat::SceneObject& box = engine_.CreateObject("Box", &root);
    box.Add<plat::UiRect>().extent = {400, 200};
    box.Add<plat::Image>();
    box.Add<plat::Text>();
    plat::SceneObject& track = engine_.CreateObject("Track", &box);
    track.Add<plat::UiRect>();
    thumb_ = &engine_.CreateObject("Thumb", &track);
    thumb_->Add<plat::UiRect>();
    scroll_ = &box.Add<plat::ScrollText>();
    scroll_->visibleLines = 4;
    scroll_->thumb = thumb_;
    scroll_->SetText("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9");
  }
  void TearDown() override { plat::ui::ReleaseAllPointers(); }
  std::string Shown() { return scroll_->object().Get<plat::Text>()->text; }
  float ThumbY() { return thumb_->Get<plat::UiRect>()->anchorLow.y; }

  plat::Engine engine_;
  plat::ScrollText* scroll_ = nullptr;
  plat::SceneObject* thumb_ = nullptr;
};

TEST_F(Scroll, ShowsWholeLinesWithinTheTextsEnds) {
  EXPECT_EQ(Shown(), "l0\nl1\nl2\nl3");
  EXPECT_FLOAT_EQ(ThumbY(), 1);  // top of the track
  struct Case {
    int by, first;
  } cases[] = {{3, 3}, {100, 6}, {INT_MAX, 6}, {-2, 4}, {INT_MIN, 0}, {-1, 0}};
  for (const Case& c : cases) {
    scroll_->ScrollBy(c.by);
    EXPECT_EQ(scroll_->firstLine(), c.first) << "by " << c.by;
  }
  scroll_->ScrollTo(6);
  EXPECT_EQ(Shown(), "l6\nl7\nl8\nl9");
  EXPECT_FLOAT_EQ(ThumbY(), 0);  // bottom of the track
  scroll_->ScrollTo(3);
  EXPECT_FLOAT_EQ(ThumbY(), 0.5f);
  // A text that fits shows whole, from its start, and needs no marker.
  scroll_->SetText("one\ntwo");
  EXPECT_EQ(scroll_->firstLine(), 0);
  EXPECT_EQ(Shown(), "one\ntwo");
  EXPECT_FALSE(thumb_->activeFlag());
  scroll_->ScrollBy(5);
  EXPECT_EQ(scroll_->firstLine(), 0);
}

TEST_F(Scroll, DragMovesByWholeLinesAndKeepsTheRest) {
  plat::Vec2 c{640, 360};
  plat::ui::PointerDown(0, c);
  plat::ui::PointerMove(0, {640, 360 + 125});  // 2.5 lines up
  engine_.RunFrame(1.0 / 60);
  EXPECT_EQ(scroll_->firstLine(), 2);
  plat::ui::PointerMove(0, {640, 360 + 150});  // the half line left over, and half another
  engine_.RunFrame(1.0 / 60);
  EXPECT_EQ(scroll_->firstLine(), 3);
  plat::ui::PointerMove(0, {640, 360 + 50});  // two lines back down
  engine_.RunFrame(1.0 / 60);
  EXPECT_EQ(scroll_->firstLine(), 1);
  plat::ui::PointerUp(0, {640, 410});
  engine_.RunFrame(1.0 / 60);
  EXPECT_EQ(scroll_->firstLine(), 1);
}

TEST_F(Scroll, WheelScrollsTheTextUnderThePointerOnly) {
  EXPECT_TRUE(plat::ui::ScrollAt({640, 360}, -1));  // a notch towards the end
  EXPECT_EQ(scroll_->firstLine(), 3);
  EXPECT_TRUE(plat::ui::ScrollAt({640, 360}, 1e30f));
  EXPECT_EQ(scroll_->firstLine(), 0);
  EXPECT_FALSE(plat::ui::ScrollAt({10, 10}, -1));
  EXPECT_FALSE(plat::ui::ScrollAt({640, 360}, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(scroll_->firstLine(), 0);
}

}  // namespace
