// The engine's finds keep their rules while the scene changes between calls (their lists are
// kept between changes): the first component of a type on an active object in engine order,
// every one of them in that order, derived types included, and the first active tagged object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace {

class FindMark : public plat::Component {
 public:
  static void Describe(plat::TypeBuilder<FindMark>&) {}
};
plat::AutoRegister<FindMark> markRegistered("TestFindMark");

class FindMarkChild : public FindMark {
 public:
  static void Describe(plat::TypeBuilder<FindMarkChild>&) {}
};
plat::AutoRegister<FindMarkChild> childRegistered("TestFindMarkChild");

std::string Names(const std::vector<FindMark*>& found) {
  std::string out;
  for (const FindMark* m : found) out += (out.empty() ? "" : " ") + m->object().name();
  return out;
}

std::string NameOf(const plat::Component* c) {
  return c ? c->object().name() : "-";
}

TEST(EngineFind, FindsFollowEveryChangeInEngineOrder) {
  plat::Engine e;
  plat::SceneObject& a = e.CreateObject("A");
  plat::SceneObject& b = e.CreateObject("B");
  std::vector<plat::SceneObject*> made;
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* first;       // FindFirst<FindMark>()
    const char* all;         // FindAll<FindMark>(true)
    const char* firstChild;  // FindFirst<FindMarkChild>()
    const char* tagged;      // FindTagged("T")
  };
  plat::SceneObject* c = nullptr;
  const std::vector<Step> steps = {
      {"attached to B before A: engine order, not attach order",
       [&] {
         b.Add<FindMark>();
         a.Add<FindMark>();
       },
       "A", "A B", "-", "-"},
      {"A inactive", [&] { a.SetActiveFlag(false); }, "B", "A B", "-", "-"},
      {"a derived type counts as its base",
       [&] {
         c = &e.CreateObject("C", &a);
         c->Add<FindMarkChild>();
       },
       "B", "A C B", "-", "-"},
      {"A active again, with its child", [&] { a.SetActiveFlag(true); }, "A", "A C B", "C", "-"},
      {"C moved under B", [&] { c->SetParent(&b); }, "A", "A B C", "C", "-"},
      {"B tagged", [&] { b.SetTag("T"); }, "A", "A B C", "C", "B"},
      {"C tagged, after B", [&] { c->SetTag("T"); }, "A", "A B C", "C", "B"},
      {"A tagged, before B", [&] { a.SetTag("T"); }, "A", "A B C", "C", "A"},
      {"A's tag taken away", [&] { a.SetTag("Untagged"); }, "A", "A B C", "C", "B"},
      {"a new root", [&] { e.CreateObject("D").Add<FindMarkChild>(); }, "A", "A B C D", "C", "B"},
      {"A's mark destroyed at the end of the frame",
       [&] {
         e.Destroy(*a.Get<FindMark>());
         e.RunFrame(1.0 / 60);
       },
       "B", "B C D", "C", "B"},
      {"B destroyed with C",
       [&] {
         e.Destroy(b);
         e.RunFrame(1.0 / 60);
       },
       "D", "D", "D", "-"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Asked before the change too, so a kept list that misses a change shows here.
    e.FindFirst<FindMark>();
    e.FindTagged("T");
    s.change();
    EXPECT_EQ(NameOf(e.FindFirst<FindMark>()), s.first);
    EXPECT_EQ(Names(e.FindAll<FindMark>(true)), s.all);
    EXPECT_EQ(NameOf(e.FindFirst<FindMarkChild>()), s.firstChild);
    const plat::SceneObject* tagged = e.FindTagged("T");
    EXPECT_EQ(tagged ? tagged->name() : "-", s.tagged);
  }
}

std::string RootNames(const plat::Engine& e) {
  std::string out;
  for (const plat::SceneObject* r : e.Roots()) out += (out.empty() ? "" : " ") + r->name();
  return out;
}

// Roots that go are swept from the engine's list in batches; the order of those left, the place
// of new ones and finds by path must not show it.
TEST(EngineFind, RootsKeepTheirOrderAsManyGoAndCome) {
  plat::Engine e;
  std::vector<plat::SceneObject*> r;
  for (const char* name : {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"})
    r.push_back(&e.CreateObject(name));
  plat::SceneObject& kid = e.CreateObject("Kid", r[7]);
  auto destroy = [&](std::initializer_list<int> which) {
    for (int i : which) e.Destroy(*r[static_cast<size_t>(i)]);
    e.RunFrame(1.0 / 60);
  };
  const struct {
    const char* what;
    std::function<void()> change;
    const char* roots;
  } steps[] = {
      {"one goes", [&] { destroy({1}); }, "R0 R2 R3 R4 R5 R6 R7"},
      {"most go in one frame",
       [&] {
         destroy({0, 3, 4, 5});
       },
       "R2 R6 R7"},
      {"a new root goes last", [&] { r.push_back(&e.CreateObject("R8")); }, "R2 R6 R7 R8"},
      {"a child made a root goes last", [&] { kid.SetParent(nullptr); }, "R2 R6 R7 R8 Kid"},
      {"the first and the last go",
       [&] {
         destroy({2, 8});
       },
       "R6 R7 Kid"},
      {"a root made a child", [&] { r[6]->SetParent(&kid); }, "R7 Kid"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(RootNames(e), s.roots);
    EXPECT_EQ(e.FindByPath("/R1"), nullptr);
    EXPECT_EQ(e.FindByPath("/R7"), r[7]);
  }
  EXPECT_EQ(e.FindByPath("/Kid/R6"), r[6]);
}

}  // namespace
