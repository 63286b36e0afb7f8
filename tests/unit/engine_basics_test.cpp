// Engine-layer building blocks: Euler convention, clock and zones, random ranges, calls by name.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/log/log.h"

namespace {

using plat::Quat;
using plat::Vec3;

// Angles come back in [0, 360), so a negative or full-turn input returns as its equivalent: -90 as
// 270, -15 as 345 and 360 as 0.
TEST(Euler, ReadsBackInZeroTo360WithYawPitchRollConvention) {
  struct Case {
    // Degrees, with pitch in x, yaw in y and roll in z.
    Vec3 in, out;
  } cases[] = {
      {{0, 90, 0}, {0, 90, 0}},     {{0, -90, 0}, {0, 270, 0}},   {{30, 0, 0}, {30, 0, 0}},
      {{-30, 45, 0}, {330, 45, 0}}, {{10, 20, 30}, {10, 20, 30}}, {{0, 0, -15}, {0, 0, 345}},
      {{0, 360, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The quaternion keeps only the orientation, not the numbers it was built from, which is why
    // out can differ from in.
    Vec3 e = Quat::FromEuler(c.in).ToEuler();
    EXPECT_NEAR(e.x, c.out.x, 1e-3) << c.in.x << " " << c.in.y << " " << c.in.z;
    EXPECT_NEAR(e.y, c.out.y, 1e-3) << c.in.x << " " << c.in.y << " " << c.in.z;
    EXPECT_NEAR(e.z, c.out.z, 1e-3) << c.in.x << " " << c.in.y << " " << c.in.z;
  }
  // Yaw 90 turns forward (+z) to +x; pitch 90 about x turns forward down (-y).
  Vec3 f = Quat::FromEuler({0, 90, 0}) * Vec3{0, 0, 1};
  // A rotation keeps length, so x near 1 already forces y and z near 0.
  EXPECT_NEAR(f.x, 1, 1e-5);
  Vec3 d = Quat::FromEuler({90, 0, 0}) * Vec3{0, 0, 1};
  EXPECT_NEAR(d.y, -1, 1e-5);
}

TEST(Euler, LookRotationFacesTheTarget) {
  // Gives (0.6, 0, -0.8). With y at 0 the turn is level, so x and z are enough to compare.
  Vec3 dir = Vec3{3, 0, -4}.Normalized();
  Vec3 f = Quat::LookRotation(dir) * Vec3{0, 0, 1};
  EXPECT_NEAR(f.x, dir.x, 1e-5);
  EXPECT_NEAR(f.z, dir.z, 1e-5);
}

// A child's offset is scaled, then turned, then moved by its parent: (0, 0, 1) becomes (0, 0, 2)
// at scale 2, (2, 0, 0) after yaw 90, and (12, 0, 0) from the parent at x = 10.
TEST(Transform, WorldPoseThroughParentsAndReparentKeepingWorldPosition) {
  plat::Engine e;
  auto& parent = e.CreateObject("p");
  parent.SetPosition({10, 0, 0});
  parent.SetWorldEuler({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  auto& child = e.CreateObject("c", &parent);
  child.SetLocalPosition({0, 0, 1});
  Vec3 w = child.position();
  EXPECT_NEAR(w.x, 12, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  // Detaching rewrites the local values to hold the world pose: the local scale goes from 1 to 2
  // and the yaw from 0 to 90, both taken over from the parent.
  child.SetParent(nullptr);
  EXPECT_NEAR(child.position().x, 12, 1e-4);
  EXPECT_NEAR(child.localScale().x, 2, 1e-4);
  EXPECT_NEAR(child.worldEuler().y, 90, 1e-3);
  // A parent cannot move under its own child.
  child.SetParent(&parent);
  // This would close a loop in the tree. The call is refused and leaves the parent a root.
  parent.SetParent(&child);
  EXPECT_EQ(parent.parent(), nullptr);
}

TEST(Clock, ParsesIsoTimesAndAppliesZones) {
  int64_t ms;
  // Receives the offset written in the text, in seconds east of UTC; callers that don't need it
  // leave the argument out.
  std::optional<int> off;
  ASSERT_TRUE(plat::clock::ParseIso8601("2024-10-25T18:00:00+08:00", ms, &off));
  EXPECT_EQ(*off, 8 * 3600);
  // The result is in UTC: 18:00 at +08:00 is 10:00Z.
  EXPECT_EQ(ms, 1729850400000);
  ASSERT_TRUE(plat::clock::ParseIso8601("1970-01-01T00:00:01Z", ms));
  EXPECT_EQ(ms, 1000);
  EXPECT_FALSE(plat::clock::ParseIso8601("2024-13-01T00:00:00Z", ms));
  EXPECT_FALSE(plat::clock::ParseIso8601("yesterday", ms));

  // The zone is shared by the whole process and is what ToLocal, FromLocal and OffsetSeconds work
  // with, so the test puts UTC back at its end.
  ASSERT_TRUE(plat::clock::SetZone("UTC+8"));
  auto local = plat::clock::ToLocal(1729850400000);
  EXPECT_EQ(local.hour, 18);
  EXPECT_EQ(local.weekday, 5);  // a Friday
  EXPECT_EQ(plat::clock::FromLocal(local), 1729850400000);
  // A zone with summer time: New York is UTC-4 in July and UTC-5 in January.
  ASSERT_TRUE(plat::clock::SetZone("America/New_York"));
  ASSERT_TRUE(plat::clock::ParseIso8601("2024-07-01T12:00:00Z", ms));
  // The offset depends on the moment asked about, not only on the zone, so ms has to be passed in.
  EXPECT_EQ(plat::clock::OffsetSeconds(ms), -4 * 3600);
  ASSERT_TRUE(plat::clock::ParseIso8601("2024-01-01T12:00:00Z", ms));
  EXPECT_EQ(plat::clock::OffsetSeconds(ms), -5 * 3600);
  std::string err;
  // Neither a file path nor an offset of 99 hours is taken as a zone; both return false.
  EXPECT_FALSE(plat::clock::SetZone("../../etc/passwd", &err));
  EXPECT_FALSE(plat::clock::SetZone("UTC+99", &err));
  ASSERT_TRUE(plat::clock::SetZone("UTC"));
}

TEST(Clock, AdvancesWithFrameTimeWithoutLosingFractions) {
  plat::clock::SetNowUtcMs(0);
  // Each step is 16.67 ms. Cutting it to 16 would end at 9600 and rounding it to 17 at 10200, so
  // the fraction has to be carried from step to step.
  for (int i = 0; i < 600; ++i) plat::clock::Advance(1.0 / 60.0);
  EXPECT_NEAR(static_cast<double>(plat::clock::NowUtcMs()), 10000, 1);
}

// An advance too large for the millisecond count stops the clock at its bound instead of
// overflowing; a non-finite one is ignored.
TEST(Clock, HugeOrNonFiniteAdvancesStayInRange) {
  struct Case {
    double seconds;
    bool moves;
  } cases[] = {{1e308, true}, {-1e308, true}, {std::nan(""), false}, {HUGE_VAL, false}};
  for (const Case& c : cases) {
    plat::clock::SetNowUtcMs(1000);
    plat::clock::Advance(c.seconds);
    int64_t now = plat::clock::NowUtcMs();
    if (c.moves) {
      // Converted to double before abs, because the absolute value of the lowest int64_t does not
      // fit in an int64_t.
      EXPECT_GT(std::abs(static_cast<double>(now)), 1e18) << c.seconds;
      // The clock must stop at the bound on the side it was moving to.
      EXPECT_EQ(now > 0, c.seconds > 0) << c.seconds;
    } else {
      EXPECT_EQ(now, 1000) << c.seconds;
    }
  }
  // The clock is shared by the process, so the time set here would otherwise leak into later
  // tests.
  plat::clock::ResetToSystemTime();
}

TEST(Random, RangesAndSeeds) {
  plat::random::Seed(42);
  // One flag for each of 3, 4 and 5. The ASSERTs in the loop stop the test before v - 3 could
  // index outside the array.
  bool seen[3] = {};
  for (int i = 0; i < 1000; ++i) {
    int v = plat::random::Range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6);
    seen[v - 3] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_EQ(plat::random::Range(3, 3), 3);  // an empty range gives its minimum
  for (int i = 0; i < 1000; ++i) {
    // The float range may return its maximum, unlike the int range, which stops one short of it.
    float f = plat::random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  // Seeding again with the same number restarts the sequence, so the first draw repeats.
  plat::random::Seed(7);
  int a = plat::random::Range(0, 1000000);
  plat::random::Seed(7);
  EXPECT_EQ(plat::random::Range(0, 1000000), a);
}

// The component for the tests by name and by handle: Add leaves a trace in total, so a call that
// was refused can be told from one that ran.
class Counter : public plat::Component {
 public:
  int total = 0;
  void Add(int n) { total += n; }
  float Half(float x) { return x / 2; }
  // The strings given here are the names FindOp looks up; renaming the C++ method alone does not
  // change them.
  static void Describe(plat::TypeBuilder<Counter>& t) {
    t.field(&Counter::total, "total");
    t.op(&Counter::Add, "Add");
    t.op(&Counter::Half, "Half");
  }
};
// Registers during static initialisation, before any test runs. Add<T>() stops the program for a
// type without this.
plat::AutoRegister<Counter> registered("TestCounter");

// Exists to be a valid target for a Ref<Counter>, as Other exists to be an invalid one.
class SubCounter : public Counter {
 public:
  static void Describe(plat::TypeBuilder<SubCounter>&) {}
};
plat::AutoRegister<SubCounter> registeredSub("TestSubCounter");

class Other : public plat::Component {
 public:
  static void Describe(plat::TypeBuilder<Other>&) {}
};
plat::AutoRegister<Other> registeredOther("TestOther");

// Left without an AutoRegister on purpose; the death test below needs it so.
class NeverRegistered : public plat::Component {};

TEST(CallByName, WrongArgumentsGiveAnErrorValueNotAThrow) {
  plat::Engine e;
  auto& o = e.CreateObject("o");
  Counter& c = o.Add<Counter>();
  const plat::OpInfo* add = c.type().FindOp("Add");
  ASSERT_NE(add, nullptr);
  plat::Value three(3);
  // The arguments are a span, here a view of one Value that must outlive the call.
  EXPECT_TRUE(add->call(&c, std::span<const plat::Value>(&three, 1)).ok);
  plat::Value text("3");
  EXPECT_TRUE(
      add->call(&c, std::span<const plat::Value>(&text, 1)).ok);  // numeric text is accepted
  // 3 from the number and 3 from the text. The failing calls below must leave it at 6, which shows
  // that arguments are checked before the method runs.
  EXPECT_EQ(c.total, 6);
  plat::Value word("three");
  auto bad = add->call(&c, std::span<const plat::Value>(&word, 1));
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(add->call(&c, {}).ok);
  // 2^40 fits the Value but not the int parameter, so the call fails instead of cutting the number
  // short.
  plat::Value big(int64_t{1} << 40);
  EXPECT_FALSE(add->call(&c, std::span<const plat::Value>(&big, 1)).ok);
  EXPECT_EQ(c.total, 6);
  plat::Value five(5.0);
  auto half = c.type().FindOp("Half")->call(&c, std::span<const plat::Value>(&five, 1));
  ASSERT_TRUE(half.ok);
  EXPECT_DOUBLE_EQ(half.result.AsNumber(), 2.5);
}

TEST(Invoke, UnknownMethodIsAnErrorLineNotACrash) {
  plat::Engine e;
  auto& o = e.CreateObject("o");
  Counter& c = o.Add<Counter>();
  plat::log::ClearCapture();
  c.CallLater("Nothing", 1);
  // Checked before any frame runs: the unknown name is reported at the request, not when the call
  // falls due.
  ASSERT_FALSE(plat::log::Captured().empty());
  EXPECT_NE(plat::log::Captured().back().text.find("Nothing"), std::string::npos);
  // About 1.67 seconds of frames; getting through them is the check that the refused request does
  // no harm later.
  for (int i = 0; i < 100; ++i) e.RunFrame(1.0 / 60);
}

TEST(Log, SwitchSilencesPrintingButNotTheCapture) {
  plat::log::ClearCapture();
  plat::log::SetEnabled(false);
  plat::log::Info("quiet");
  // Switched back on before the first ASSERT, which could leave the test early with the log still
  // off.
  plat::log::SetEnabled(true);
  ASSERT_EQ(plat::log::Captured().size(), 1u);
  EXPECT_EQ(plat::log::Captured()[0].text, "quiet");
}

}  // namespace

TEST(Handles, AHandleFromAnEarlierEngineResolvesToNothing) {
  // Both handles are declared outside the block so that they outlive the engine they point into.
  plat::ObjectRef stale;
  plat::Ref<Counter> staleComponent;
  {
    plat::Engine first;
    auto& o = first.CreateObject("old");
    staleComponent = &o.Add<Counter>();
    stale = o;
  }
  plat::Engine second;
  auto& o = second.CreateObject("new");  // takes the same slot index
  o.Add<Counter>();
  // A handle that compared the slot index alone would find the new object here.
  EXPECT_EQ(stale.get(), nullptr);
  EXPECT_EQ(staleComponent.get(), nullptr);
  EXPECT_TRUE(staleComponent.Destroyed());
}

TEST(Handles, FromIdTakesOnlyAComponentOfTheReferencedType) {
  plat::Engine e;
  auto& o = e.CreateObject("o");
  Counter& counter = o.Add<Counter>();
  SubCounter& sub = o.Add<SubCounter>();
  Other& other = o.Add<Other>();
  struct Case {
    const char* what;
    plat::ComponentId id;
    // What get() must return; null for a wrong type as well as for an empty id.
    plat::Component* resolves;
    bool errorLine;
  } cases[] = {
      {"its own type", counter.id(), &counter, false},
      {"a derived type", sub.id(), &sub, false},
      {"another type", other.id(), nullptr, true},
      {"no id", {}, nullptr, false},
  };
  for (const Case& c : cases) {
    plat::log::ClearCapture();
    plat::Ref<Counter> r = plat::Ref<Counter>::FromId(c.id);
    EXPECT_EQ(r.get(), c.resolves) << c.what;
    // Destroyed() is kept for a target that once existed, so a wrong type or an empty id does not
    // count.
    EXPECT_FALSE(r.Destroyed()) << c.what;
    ASSERT_EQ(plat::log::Captured().size(), c.errorLine ? 1u : 0u) << c.what;
    if (c.errorLine) {
      EXPECT_NE(plat::log::Captured()[0].text.find("TestOther is not a TestCounter"),
                std::string::npos);
    }
  }

  // A target that is gone keeps its id, so the reference says it was destroyed.
  plat::ComponentId gone = counter.id();
  // The id was read first, while the component was alive. Destroy only marks it, and the frame
  // below carries the removal out.
  e.Destroy(counter);
  e.RunFrame(1.0 / 60);
  plat::Ref<Counter> late = plat::Ref<Counter>::FromId(gone);
  EXPECT_EQ(late.get(), nullptr);
  EXPECT_TRUE(late.Destroyed());
}

TEST(HandlesDeathTest, AddingAnUnregisteredTypeStopsWithItsName) {
  // "fast" forks without re-running the binary, which under a user-mode emulator cannot be exec'd.
  GTEST_FLAG_SET(death_test_style, "fast");
  plat::Engine e;
  auto& o = e.CreateObject("o");
  // The statement runs in a forked child, and the text is matched against what that child writes
  // to stderr before it dies.
  EXPECT_DEATH(o.Add<NeverRegistered>(), "NeverRegistered is not a registered component type");
}
