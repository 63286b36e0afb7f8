// The engine's finds keep their rules while the scene changes between calls (their lists are
// kept between changes): the first component of a type on an active object in engine order,
// every one of them in that order, derived types included, and the first active tagged object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fresh_dir.h"
#include "platform/core/engine.h"

namespace {

class FindMark : public plat::Component {
 public:
  static void Describe(plat::TypeBuilder<FindMark>&) {}
};
plat::AutoRegister<FindMark> markRegistered("TestFindMark");

// Asked for by its own type it must leave plain FindMarks out; asked for as FindMark it must be
// included.
class FindMarkChild : public FindMark {
 public:
  static void Describe(plat::TypeBuilder<FindMarkChild>&) {}
};
plat::AutoRegister<FindMarkChild> childRegistered("TestFindMarkChild");

// A component type whose component part does not start the object, so a wrong cast shows.
struct FindPayload {
  virtual ~FindPayload() = default;
  // Read back through pointers the finds return; a pointer cast to the wrong offset would most
  // likely not read 7.
  int payload = 7;
};
// FindPayload comes first among the bases, which puts the FindMark part at an offset. Converting
// to or from Component must then adjust the pointer.
class FindMixed : public FindPayload, public FindMark {
 public:
  static void Describe(plat::TypeBuilder<FindMixed>&) {}
};
plat::AutoRegister<FindMixed> mixedRegistered("TestFindMixed");

// Holds a template for the tests to copy.
class FindPrefabHolder : public plat::Component {
 public:
  // Filled from the scene file under the name given in Describe, where "spawn" names an entry of
  // the file's templates.
  plat::TemplateRef prefab;
  static void Describe(plat::TypeBuilder<FindPrefabHolder>& t) {
    t.field(&FindPrefabHolder::prefab, "prefab");
  }
};
plat::AutoRegister<FindPrefabHolder> holderRegistered("TestFindPrefabHolder");

// Joins the names with single spaces in the order found, so one string checks both the members and
// their order, as in "A C B".
std::string Names(const std::vector<FindMark*>& found) {
  std::string out;
  for (const FindMark* m : found) out += (out.empty() ? "" : " ") + m->object().name();
  return out;
}

std::string NameOf(const plat::Component* c) {
  return c ? c->object().name() : "-";
}

// The steps share one engine and build on each other, so a row's expected names hold only after
// all the rows above it.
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
  // Set by the step that creates C and used by the later ones through the reference capture, so
  // that step has to stay ahead of them.
  plat::SceneObject* c = nullptr;
  const std::vector<Step> steps = {
      {"attached to B before A: engine order, not attach order",
       [&] {
         // B gets its mark first, yet A must be found first, because the order follows the tree.
         b.Add<FindMark>();
         a.Add<FindMark>();
       },
       "A", "A B", "-", "-"},
      {"A inactive", [&] { a.SetActiveFlag(false); }, "B", "A B", "-", "-"},
      {"a derived type counts as its base",
       [&] {
         // A is inactive at this point, so C is too: FindAll(true) lists it between A and B, while
         // FindFirst<FindMarkChild> still finds nothing.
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
         // Destroy takes effect at the end of a frame, so the finds would still give A's mark
         // without the RunFrame.
         e.Destroy(*a.Get<FindMark>());
         e.RunFrame(1.0 / 60);
       },
       "B", "B C D", "C", "B"},
      {"B destroyed with C",
       [&] {
         // C sits under B since the earlier move and goes with it, which leaves D alone.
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
    // The first of FindAll's answers that matches, found without collecting them.
    auto notA = [](const FindMark& m) { return m.object().name() != "A"; };
    const FindMark* firstNotA = nullptr;
    // FindAll without an argument skips inactive objects, so this also checks that FindFirstWhere
    // does.
    for (FindMark* m : e.FindAll<FindMark>())
      if (!firstNotA && notA(*m)) firstNotA = m;
    EXPECT_EQ(e.FindFirstWhere<FindMark>(notA), firstNotA);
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
  // An index matches the number in the name, and R8 is pushed later to become r[8]. Destroyed
  // roots stay here as dangling pointers, so no later step may use their index.
  std::vector<plat::SceneObject*> r;
  for (const char* name : {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"})
    r.push_back(&e.CreateObject(name));
  // Hangs under R7, which no step destroys, so Kid lives to become a root itself.
  plat::SceneObject& kid = e.CreateObject("Kid", r[7]);
  // Marks all the given roots before running one frame, so they leave together.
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
    // R1 goes in the first step and must not be found again, however the list is swept afterwards.
    EXPECT_EQ(e.FindByPath("/R1"), nullptr);
    EXPECT_EQ(e.FindByPath("/R7"), r[7]);
  }
  // Once R6 is under Kid its path starts there, and the object is the same one as before.
  EXPECT_EQ(e.FindByPath("/Kid/R6"), r[6]);
}

// The engine order worked out afresh from the tree, for the kept lists to be held against.
struct FreshOrder {
  std::vector<plat::Component*> components;
  // Kept apart from the components because a tagged object may have none, as NT does.
  std::vector<const plat::SceneObject*> objects;

  // Uses only the roots, children and components of the tree, none of the finds under test, so a
  // mistake in a kept list cannot repeat itself here.
  explicit FreshOrder(const plat::Engine& e) {
    for (plat::SceneObject* r : e.Roots()) Walk(*r);
  }
  // An object's own components come before those of its children, whenever they were attached. N
  // below has its FindMixed added after Body's mark, and it still comes ahead of it.
  void Walk(const plat::SceneObject& o) {
    objects.push_back(&o);
    for (const auto& c : o.components()) components.push_back(c.get());
    for (plat::SceneObject* child : o.Children()) Walk(*child);
  }
  // dynamic_cast takes in derived types and adjusts the pointer for FindMixed, so the results can
  // be compared with the engine's pointer by pointer.
  template <class T>
  std::vector<T*> All(bool includeInactive) const {
    std::vector<T*> out;
    for (plat::Component* c : components)
      if (auto* t = dynamic_cast<T*>(c))
        if (includeInactive || c->object().activeInTree()) out.push_back(t);
    return out;
  }
  // Active objects only, to match FindFirst.
  template <class T>
  T* First() const {
    std::vector<T*> all = All<T>(false);
    return all.empty() ? nullptr : all.front();
  }
  // Searches in tree order and passes over inactive objects, so a tagged object under an inactive
  // parent is not an answer.
  const plat::SceneObject* Tagged(const std::string& tag) const {
    for (const plat::SceneObject* o : objects)
      if (o->activeInTree() && o->HasTag(tag)) return o;
    return nullptr;
  }
};

// Compares whole vectors of pointers, so a missing, extra, repeated or misplaced entry fails.
// Running it also makes the engine build its lists, which the next change must then keep right.
void ExpectFindsAsFromScratch(plat::Engine& e) {
  const FreshOrder fresh(e);
  // The full lists hold components of inactive objects too, so they are compared without a filter.
  EXPECT_EQ(e.AllComponents(), fresh.components);
  EXPECT_EQ(*e.OrderSnapshot(), fresh.components);
  EXPECT_EQ(e.FindAll<FindMark>(true), fresh.All<FindMark>(true));
  EXPECT_EQ(e.FindAll<FindMark>(), fresh.All<FindMark>(false));
  EXPECT_EQ(e.FindAll<FindMarkChild>(true), fresh.All<FindMarkChild>(true));
  EXPECT_EQ(e.FindAll<FindMixed>(true), fresh.All<FindMixed>(true));
  EXPECT_EQ(e.FindFirst<FindMark>(), fresh.First<FindMark>());
  EXPECT_EQ(e.FindFirst<FindMixed>(), fresh.First<FindMixed>());
  EXPECT_EQ(e.FindTagged("T"), fresh.Tagged("T"));
  EXPECT_EQ(e.FindTagged("U"), fresh.Tagged("U"));
  for (const FindMixed* m : e.FindAll<FindMixed>(true)) EXPECT_EQ(m->payload, 7);
  // Finds the component by type and by name on each object; both ways must lead to the same
  // pointer, or both to null.
  for (const plat::SceneObject* o : fresh.objects)
    EXPECT_EQ(o->Get<FindMixed>(), dynamic_cast<FindMixed*>(o->GetByTypeName("TestFindMixed")));
}

// Most changes in play only add (a spawn adds new roots at the end), and the kept lists then take
// in only what was added; every other change must still show in every list, exactly as a walk of
// the whole tree finds it.
TEST(EngineFind, KeptListsMatchAFreshWalkAfterEveryKindOfChange) {
  auto dir = testing_support::FreshTempDir("find-order");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the engine reads it.
  std::ofstream(dir / "next.json") << R"({"objects": [
      {"name": "L0", "components": [{"type": "TestFindMark"}], "children": [
        {"name": "L0a", "tag": "T", "components": [{"type": "TestFindMixed"}]}]},
      {"name": "Holder", "components": [{"type": "TestFindPrefabHolder", "prefab": "spawn"}]}],
    "templates": {"spawn": {"name": "Spawned", "tag": "U", "components": [{"type": "TestFindMark"}],
      "children": [{"name": "Part", "components": [{"type": "TestFindMarkChild"}]}]}}})";
  std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "next", "file": "next.json"}]})";
  plat::Engine e;
  std::string error;
  // Needed before the scene load step, which asks for build index 0, the only entry in the list.
  ASSERT_TRUE(e.UseBuildList((dir / "build.json").string(), error)) << error;
  // Returns a reference into the engine, valid only until that object is destroyed.
  auto make = [&](const char* name, plat::SceneObject* parent = nullptr) -> plat::SceneObject& {
    return e.CreateObject(name, parent);
  };
  plat::SceneObject& r0 = make("R0");
  r0.Add<FindMark>();
  make("R0a", &r0).Add<FindMarkChild>();
  plat::SceneObject& r1 = make("R1");
  r1.Add<FindMixed>();
  r1.SetTag("T");
  plat::SceneObject& r1a = make("R1a", &r1);
  plat::SceneObject& r2 = make("R2");
  make("R2a", &r2).Add<FindMark>();
  auto endFrame = [&] { e.RunFrame(1.0 / 60); };
  // Looked up at each use: the holder comes with the loaded scene, so this would dereference null
  // in a step before the load.
  auto prefab = [&]() -> const plat::TemplateRef& {
    return e.FindFirst<FindPrefabHolder>()->prefab;
  };
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"a new root as a spawn builds it: a mark on the root after its child",
       [&] {
         // The FindMixed is added last but belongs before Body's mark, so simply appending new
         // components to the kept order would put it in the wrong place.
         plat::SceneObject& n = make("N");
         n.Add<FindMark>();
         make("Body", &n).Add<FindMarkChild>();
         n.Add<FindMixed>();
       }},
      {"a mark on a child of a root in the middle", [&] { r1a.Add<FindMarkChild>(); }},
      {"a child of the first root", [&] { make("R0b", &r0).Add<FindMark>(); }},
      {"new roots, and between them a mark on the first root",
       [&] {
         // The mark on R0 falls near the front of the order between two additions at its end, so
         // the lists cannot treat the whole step as growth at the end.
         make("N1").Add<FindMark>();
         r0.Add<FindMixed>();
         make("N2").Add<FindMixed>();
       }},
      {"inactive objects",
       [&] {
         plat::SceneObject& off = make("Off");
         // Switched off before it gets its mark. UnderOff has its own flag untouched and is
         // inactive only through its parent.
         off.SetActiveFlag(false);
         off.Add<FindMark>();
         make("UnderOff", &off).Add<FindMixed>();
         r2.SetActiveFlag(false);
       }},
      {"tags on a new object and an old one",
       [&] {
         // R1 was the only object tagged T, so the answer has to move from R1 to NT at the far end
         // of the tree.
         make("NT").SetTag("T");
         r1.SetTag("Untagged");
         r2.SetActiveFlag(true);
       }},
      {"a child of the last root moved under the first",
       [&] { e.FindByPath("/N/Body")->SetParent(&r0); }},
      {"a root moved under another", [&] { r2.SetParent(&r1a); }},
      {"a child made a root", [&] { e.FindByPath("/R0/R0a")->SetParent(nullptr); }},
      {"a root made persistent goes first", [&] { e.MarkPersistent(*e.FindByPath("/N2")); }},
      {"a mark destroyed",
       [&] {
         // R0 also has a FindMixed by now, which counts as a FindMark, so R0 must stay in the list
         // with one entry fewer.
         e.Destroy(*r0.Get<FindMark>());
         endFrame();
       }},
      {"a root in the middle destroyed",
       [&] {
         // R2 was moved under R1a, so it goes as well. The references r1, r1a and r2 dangle from
         // here on, and later steps look objects up by path.
         e.Destroy(r1);
         endFrame();
       }},
      {"a scene load", [&] { ASSERT_TRUE(e.LoadSceneAtOnce(0)); }},
      {"template copies as roots and under an old object",
       [&] {
         // The three copies as roots only add at the end, while the fourth, under L0, lands in the
         // middle of the order.
         for (int i = 0; i < 3; ++i) e.CopyTemplate(prefab(), {}, {});
         e.CopyTemplate(prefab(), {}, {}, e.FindByPath("/L0"));
       }},
      {"a root of the scene, then a mark on the first persistent root",
       [&] {
         // Late goes to the end and the mark to N2, which is persistent and sits at the front, so
         // both ends change in one step.
         make("Late").Add<FindMixed>();
         e.FindByPath("/N2")->Add<FindMark>();
       }},
      {"the first of the copies destroyed, more copied",
       [&] {
         e.Destroy(*e.FindByPath("/Spawned"));
         // The removal is finished before the new copy is made, so the lists first shrink and then
         // grow between two comparisons.
         endFrame();
         e.CopyTemplate(prefab(), {}, {});
       }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    // Asked before the change too, so every list is kept from the order before it.
    ExpectFindsAsFromScratch(e);
    s.change();
    ExpectFindsAsFromScratch(e);
  }
}

// A frame step walks the list it took; an object spawned during the walk shows in the next list,
// never in the walked one.
TEST(EngineFind, AHeldOrderStaysAsItWasWhenTheTreeGrows) {
  plat::Engine e;
  e.CreateObject("A").Add<FindMark>();
  std::shared_ptr<const std::vector<plat::Component*>> held = e.OrderSnapshot();
  // A copy of the contents; held shares its vector with the engine, so comparing it with itself
  // would show nothing.
  const std::vector<plat::Component*> before = *held;
  plat::SceneObject& b = e.CreateObject("B");
  FindMark& bMark = b.Add<FindMark>();
  std::shared_ptr<const std::vector<plat::Component*>> now = e.OrderSnapshot();
  EXPECT_EQ(*held, before);
  // A different vector, not the same one grown in place, which would disturb a walk still going
  // over it.
  EXPECT_NE(now, held);
  // Stops the test here if the size is wrong, before back() is read.
  ASSERT_EQ(now->size(), 2u);
  EXPECT_EQ(now->back(), &bMark);
}

}  // namespace
