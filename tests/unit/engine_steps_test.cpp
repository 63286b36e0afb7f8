// The engine's frame steps keep their rules while they skip work: first runs come in engine order
// at the start step after a component was enabled (one a first run enables later in the order
// still runs in that step, one earlier or one added waits a frame), the every-frame and
// after-every-frame steps call every type that has such a step of its own (a type with none of
// its own needs no first run), and world poses through deep trees are those of the
// parent-by-parent definition.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/anim/state_animation.h"
#include "platform/core/engine.h"

namespace {

std::vector<std::string> stepLog;

class StepProbe : public plat::Component {
 public:
  std::function<void()> atFirstRun;  // what the test makes its first run do
  void OnFirstRun() override {
    stepLog.push_back(object().name() + ":first");
    if (atFirstRun) atFirstRun();
  }
  void OnFrame() override { stepLog.push_back(object().name() + ":frame"); }
  static void Describe(plat::TypeBuilder<StepProbe>&) {}
};
plat::AutoRegister<StepProbe> probeRegistered("TestStepProbe");

// Its every-frame step is its base's.
class StepProbeHeir : public StepProbe {
 public:
  static void Describe(plat::TypeBuilder<StepProbeHeir>&) {}
};
plat::AutoRegister<StepProbeHeir> heirRegistered("TestStepProbeHeir");

// No steps of its own.
class StepQuiet : public plat::Component {
 public:
  static void Describe(plat::TypeBuilder<StepQuiet>&) {}
};
plat::AutoRegister<StepQuiet> quietRegistered("TestStepQuiet");

// Its steps are private: they are still called.
class StepHidden : public plat::Component {
 public:
  static void Describe(plat::TypeBuilder<StepHidden>&) {}

 private:
  void OnFrame() override { stepLog.push_back(object().name() + ":hidden frame"); }
  void OnAfterFrame() override { stepLog.push_back(object().name() + ":hidden after"); }
};
plat::AutoRegister<StepHidden> hiddenRegistered("TestStepHidden");

class StepAfterOnly : public plat::Component {
 public:
  void OnAfterFrame() override { stepLog.push_back(object().name() + ":after"); }
  static void Describe(plat::TypeBuilder<StepAfterOnly>&) {}
};
plat::AutoRegister<StepAfterOnly> afterRegistered("TestStepAfterOnly");

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
  return out;
}

// One frame's log; the first runs and every-frame calls of the frame.
std::string Frame(plat::Engine& e) {
  stepLog.clear();
  e.RunFrame(1.0 / 60);
  return Joined(stepLog);
}

TEST(EngineSteps, FirstRunsKeepTheOrderAndTheTimingOfAWalkOfTheWholeOrder) {
  struct Scene {
    plat::Engine* e;
    StepProbe* a;
    StepProbe* b;
    StepProbe* c;
    plat::SceneObject* off;  // an inactive root between b and c, with a probe
  };
  // Roots A, B, Off (inactive), C, each with a probe; A's probe is on its child.
  auto build = [](plat::Engine& e) {
    Scene s{&e, nullptr, nullptr, nullptr, nullptr};
    auto& a = e.CreateObject("A");
    s.a = &e.CreateObject("A1", &a).Add<StepProbe>();
    s.b = &e.CreateObject("B").Add<StepProbe>();
    s.off = &e.CreateObject("Off");
    s.off->SetActiveFlag(false);
    s.off->Add<StepProbe>();
    s.c = &e.CreateObject("C").Add<StepProbe>();
    return s;
  };
  const struct {
    const char* what;
    std::function<void(Scene&)> before;  // after the scene is built, before the first frame
    std::vector<std::string> frames;     // the log of each frame that follows
  } cases[] = {
      {"in engine order, before any every-frame call",
       [](Scene&) {},
       {"A1:first B:first C:first A1:frame B:frame C:frame", "A1:frame B:frame C:frame"}},
      {"an object activated by an earlier first run runs in the same step",
       [](Scene& s) { s.a->atFirstRun = [&s] { s.off->SetActiveFlag(true); }; },
       {"A1:first B:first Off:first C:first A1:frame B:frame Off:frame C:frame"}},
      {"one activated by a later first run waits for the next frame",
       [](Scene& s) {
         s.off->SetActiveFlag(true);
         s.off->SetActiveFlag(false);
         s.c->atFirstRun = [&s] { s.off->SetActiveFlag(true); };
       },
       {"A1:first B:first C:first A1:frame B:frame C:frame",
        "Off:first A1:frame B:frame Off:frame C:frame"}},
      {"a component added by a first run waits for the next frame",
       [](Scene& s) { s.b->atFirstRun = [&s] { s.e->CreateObject("New").Add<StepProbe>(); }; },
       {"A1:first B:first C:first A1:frame B:frame C:frame",
        "New:first A1:frame B:frame C:frame New:frame"}},
      {"a component destroyed by an earlier first run never runs",
       [](Scene& s) { s.a->atFirstRun = [&s] { s.e->Destroy(*s.c); }; },
       {"A1:first B:first A1:frame B:frame", "A1:frame B:frame"}},
      {"a disabled component runs once enabled again",
       [](Scene& s) { s.b->SetEnabled(false); },
       {"A1:first C:first A1:frame C:frame", "A1:frame C:frame"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    plat::Engine e;
    Scene s = build(e);
    k.before(s);
    for (const std::string& expected : k.frames) EXPECT_EQ(Frame(e), expected);
    if (std::string(k.what) == "a disabled component runs once enabled again") {
      s.b->SetEnabled(true);
      EXPECT_EQ(Frame(e), "B:first A1:frame B:frame C:frame");
    }
  }
}

TEST(EngineSteps, DueComponentsRunInEngineOrderWhateverOrderTheyBecameDueIn) {
  // Close together (a spawn): a child's component made due before its root's.
  {
    plat::Engine e;
    auto& root = e.CreateObject("X");
    e.CreateObject("X1", &root).Add<StepProbe>();
    root.Add<StepProbe>();
    e.CreateObject("Y").Add<StepProbe>();
    EXPECT_EQ(Frame(e), "X:first X1:first Y:first X:frame X1:frame Y:frame");
  }
  // Far apart in a large order, made due last first. The first run of the first activates one in
  // the middle that was placed in the order while inactive: it runs in the same step.
  plat::Engine e;
  std::vector<plat::SceneObject*> roots;
  for (int i = 0; i < 200; ++i) {
    roots.push_back(&e.CreateObject("M" + std::to_string(i)));
    roots.back()->Add<StepQuiet>();
  }
  e.RunFrame(1.0 / 60);
  plat::SceneObject& hidden = e.CreateObject("Hidden", roots[100]);
  hidden.SetActiveFlag(false);
  hidden.Add<StepProbe>();
  (void)e.AllComponents();
  roots[199]->Add<StepProbe>();
  roots[0]->Add<StepProbe>().atFirstRun = [&] { hidden.SetActiveFlag(true); };
  EXPECT_EQ(Frame(e), "M0:first Hidden:first M199:first M0:frame Hidden:frame M199:frame");
  EXPECT_EQ(Frame(e), "M0:frame Hidden:frame M199:frame");
}

TEST(EngineSteps, FrameStepsCallEveryTypeWithAStepOfItsOwnInEngineOrder) {
  const plat::TypeRegistry& types = plat::TypeRegistry::Global();
  const struct {
    const char* type;
    bool firstRuns, framed, afterFramed;
  } flags[] = {{"TestStepProbe", true, true, false},
               {"TestStepProbeHeir", true, true, false},
               {"TestStepQuiet", false, false, false},
               {"TestStepHidden", false, true, true},
               {"TestStepAfterOnly", false, false, true}};
  for (const auto& f : flags) {
    SCOPED_TRACE(f.type);
    const plat::TypeInfo* info = types.Find(f.type);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->firstRuns, f.firstRuns);
    EXPECT_EQ(info->framed, f.framed);
    EXPECT_EQ(info->afterFramed, f.afterFramed);
  }
  plat::Engine e;
  auto& p = e.CreateObject("P");
  p.Add<StepQuiet>();
  p.Add<StepAfterOnly>();
  auto& h = e.CreateObject("H", &p);
  h.Add<StepHidden>();
  h.Add<StepProbeHeir>();
  e.CreateObject("Q").Add<StepQuiet>();
  e.CreateObject("R").Add<StepProbe>();
  e.RunFrame(1.0 / 60);
  EXPECT_EQ(Frame(e), "H:hidden frame H:frame R:frame P:after H:hidden after");
  // A new component takes part from its first run on; a disabled one is skipped.
  e.CreateObject("S", &p).Add<StepHidden>();
  h.Get<StepProbeHeir>()->SetEnabled(false);
  EXPECT_EQ(Frame(e),
            "H:hidden frame S:hidden frame R:frame P:after H:hidden after S:hidden after");
}

// The world pose as the engine defines it, parent by parent.
plat::Vec3 ScaleOf(const plat::SceneObject& o) {
  const plat::SceneObject* p = o.parent();
  return p ? plat::Vec3::Scale(ScaleOf(*p), o.localScale()) : o.localScale();
}
plat::Quat RotationOf(const plat::SceneObject& o) {
  const plat::SceneObject* p = o.parent();
  return p ? (RotationOf(*p) * o.localRotation()).Normalized() : o.localRotation();
}
plat::Vec3 PositionOf(const plat::SceneObject& o) {
  const plat::SceneObject* p = o.parent();
  if (!p) return o.localPosition();
  return PositionOf(*p) + RotationOf(*p) * plat::Vec3::Scale(ScaleOf(*p), o.localPosition());
}

void ExpectNear(plat::Vec3 a, plat::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

TEST(EngineSteps, WorldPosesOfShallowAndDeepTreesFollowTheirParents) {
  for (int depth : {1, 2, 5, 16, 17, 40}) {
    SCOPED_TRACE(depth);
    plat::Engine e;
    plat::SceneObject* o = nullptr;
    for (int i = 0; i < depth; ++i) {
      o = &e.CreateObject("O" + std::to_string(i), o);
      o->SetLocalPosition({0.5f + 0.1f * static_cast<float>(i), 0.2f, -0.3f});
      o->SetLocalEuler({3.0f * static_cast<float>(i), 10.0f + static_cast<float>(i), 5});
      o->SetLocalScale({1.01f, i % 2 ? 0.99f : 1.02f, 1});
    }
    ExpectNear(o->position(), PositionOf(*o));
    const plat::Quat r = o->rotation(), expected = RotationOf(*o);
    EXPECT_NEAR(std::abs(r.x * expected.x + r.y * expected.y + r.z * expected.z + r.w * expected.w),
                1, 1e-4);
    ExpectNear(o->worldScale(), ScaleOf(*o));
    const plat::Vec3 local{1, 2, 3};
    ExpectNear(o->WorldToLocal(o->LocalToWorld(local)), local);
    // Setting the world pose and reading it back.
    o->SetPosition({4, 5, 6});
    ExpectNear(o->position(), {4, 5, 6});
    ExpectNear(PositionOf(*o), {4, 5, 6});
    const plat::Quat turn = plat::Quat::FromEuler({0, 33, 0});
    o->SetRotation(turn);
    const plat::Vec3 f = o->forward(), g = turn * plat::Vec3{0, 0, 1};
    ExpectNear(f, g);
  }
}

// A state animation's frame runs the state played last, and none before one is played, not even
// a state without a name (the current name reads empty then).
TEST(EngineSteps, AStateAnimationRunsOnlyAStatePlayed) {
  plat::Engine e;
  auto& o = e.CreateObject("Animated");
  auto& anim = o.Add<plat::anim::StateAnimation>();
  for (const char* name : {"", "rise"}) {
    plat::anim::AnimState state;
    state.name = name;
    state.duration = 1;
    state.positionY = plat::AnimationCurve({{0, 0, 0, 0}, {1, name[0] ? 2.0f : 1.0f, 0, 0}});
    anim.states.push_back(state);
  }
  for (int i = 0; i < 30; ++i) e.RunFrame(1.0 / 60);
  EXPECT_EQ(o.localPosition().y, 0);
  EXPECT_FALSE(anim.finished());
  EXPECT_EQ(anim.currentState(), "");
  ASSERT_TRUE(anim.Play(""));
  for (int i = 0; i < 90; ++i) e.RunFrame(1.0 / 60);
  EXPECT_FLOAT_EQ(o.localPosition().y, 1);
  EXPECT_TRUE(anim.finished());
  ASSERT_TRUE(anim.Play("rise"));
  for (int i = 0; i < 90; ++i) e.RunFrame(1.0 / 60);
  EXPECT_FLOAT_EQ(o.localPosition().y, 2);
  EXPECT_FALSE(anim.Play("missing"));
  EXPECT_EQ(anim.currentState(), "rise");
}

TEST(EngineSteps, SystemsAreFoundByTheirOwnTypeInEachEngine) {
  struct One : plat::EngineSystem {};
  struct Two : plat::EngineSystem {};
  {
    plat::Engine e;
    EXPECT_EQ(e.system<One>(), nullptr);
    One& one = e.AddSystem(std::make_unique<One>());
    EXPECT_EQ(e.system<One>(), &one);
    EXPECT_EQ(e.system<Two>(), nullptr);
    EXPECT_EQ(plat::SystemIfRunning<One>(), &one);
  }
  EXPECT_EQ(plat::SystemIfRunning<One>(), nullptr);
  plat::Engine e;
  EXPECT_EQ(e.system<One>(), nullptr);
  Two& two = e.AddSystem(std::make_unique<Two>());
  EXPECT_EQ(e.system<Two>(), &two);
  EXPECT_EQ(e.system<One>(), nullptr);
}

}  // namespace
