// The drawing order follows every change that can reorder it, though it is only sorted again
// after one: canvases' sortOrder, objects moved between canvases, components added and removed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace {

using plat::SceneObject;

// The objects of the images, in drawing order.
std::vector<std::string> DrawnImages() {
  std::vector<std::string> names;
  for (plat::Component* c : plat::ui::DrawOrder())
    if (dynamic_cast<plat::Image*>(c)) names.push_back(c->object().name());
  return names;
}

TEST(DrawOrder, FollowsEveryChangeThatReordersIt) {
  plat::Engine e;
  auto& back = e.CreateObject("Back");
  auto& backCanvas = back.Add<plat::UiCanvas>();
  backCanvas.sortOrder = 5;
  auto& front = e.CreateObject("Front");
  auto& frontCanvas = front.Add<plat::UiCanvas>();
  auto& a = e.CreateObject("A", &back);
  a.Add<plat::Image>();
  auto& b = e.CreateObject("B", &front);
  b.Add<plat::Image>();
  auto& loose = e.CreateObject("Loose");  // under no canvas: order 0
  loose.Add<plat::Image>();

  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> expected;
  };
  const std::vector<Step> steps = {
      {"as built", [] {}, {"B", "Loose", "A"}},
      {"nothing changed", [] {}, {"B", "Loose", "A"}},
      {"sortOrder lowered", [&] { backCanvas.sortOrder = -1; }, {"A", "B", "Loose"}},
      {"sortOrder raised", [&] { frontCanvas.sortOrder = 9; }, {"A", "Loose", "B"}},
      {"moved to the other canvas", [&] { a.SetParent(&front); }, {"Loose", "B", "A"}},
      {"a canvas of its own", [&] { a.Add<plat::UiCanvas>().sortOrder = 3; }, {"Loose", "A", "B"}},
      {"an image added",
       [&] { e.CreateObject("C", &back).Add<plat::Image>(); },
       {"C", "Loose", "A", "B"}},
      {"a canvas removed",
       [&] {
         e.Destroy(frontCanvas);
         e.RunFrame(1.0 / 60);
       },
       {"C", "B", "Loose", "A"}},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_THAT(DrawnImages(), ::testing::ElementsAreArray(s.expected)) << s.what;
  }
}

}  // namespace
