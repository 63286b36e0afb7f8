// Beijing-time queries against a device clock and zone set by the test.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "regional_policy/area_ad_mgr.h"

namespace {

using regional_policy::AreaAdMgr;
using regional_policy::CalendarDateTime;

// Sets the instant and the zone separately: the offset inside the ISO text only fixes the UTC
// instant and does not choose the device zone. A failed ASSERT returns from this helper only, so
// the calling test goes on.
void SetDevice(const char* iso, const char* zone) {
  int64_t ms = 0;
  ASSERT_TRUE(plat::clock::ParseIso8601(iso, ms)) << iso;
  plat::clock::SetNowUtcMs(ms);
  ASSERT_TRUE(plat::clock::SetZone(zone)) << zone;
}

// The sub argument counts ticks of 100 ns, so 5'000'000 is half a second. A bad date is reported
// through EXPECT, since ASSERT cannot be used in a function that returns a value, and a default
// date-time lets the test continue.
CalendarDateTime At(int y, int mo, int d, int h, int mi, int s, int64_t sub = 0) {
  auto dt = CalendarDateTime::Make(y, mo, d, h, mi, s, sub);
  EXPECT_TRUE(dt.has_value());
  return dt.value_or(CalendarDateTime{});
}

// Free time runs from 20:00:00 up to but not including 07:00:00. The cases sit on both sides of
// each edge.
TEST(RegionalPolicyTime, FreeTimeWindowEdges) {
  struct Case {
    int h, m, s;
    bool free;
  } cases[] = {{0, 0, 0, true},     {6, 59, 59, true}, {7, 0, 0, false},  {12, 0, 0, false},
               {19, 59, 59, false}, {20, 0, 0, true},  {23, 59, 59, true}};
  // The stamp overload works through the device zone, so the zone must be UTC+8 for both overloads
  // to see the same hour.
  ASSERT_TRUE(plat::clock::SetZone("UTC+8"));
  for (const Case& c : cases) {
    CalendarDateTime dt = At(2025, 3, 5, c.h, c.m, c.s);
    EXPECT_EQ(AreaAdMgr::IsFreeTime(dt), c.free) << c.h << ":" << c.m << ":" << c.s;
    // The stamp form reaches the same wall-clock time on a UTC+8 device.
    EXPECT_EQ(AreaAdMgr::IsFreeTime(int64_t{*AreaAdMgr::GetTimeStamp(dt)}), c.free);
  }
}

TEST(RegionalPolicyTime, WeekendIsSaturdayAndSunday) {
  // 2024-02-03 is a Saturday.
  bool expected[] = {true, true, false, false, false, false, false, true};
  // The days run from 3 to 10 February, so the last one is a Saturday again.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(AreaAdMgr::IsWeekendIn(At(2024, 2, 3 + i, 12, 0, 0)), expected[i]) << i;
}

// Stamp 0 is 08:00:00 Beijing time on 1970-01-01. An exact half goes to the even second:
// 08:00:01.5 and 08:00:02.5 both give 2, and 07:59:58.5, which is -1.5, gives -2. One tick over
// the half, as in 5'000'001, rounds up to 1.
TEST(RegionalPolicyTime, StampRoundsHalvesToEven) {
  struct Case {
    int h, m, s;
    int64_t sub;
    int32_t stamp;
  } cases[] = {
      {8, 0, 0, 0, 0},
      {8, 0, 0, 5'000'000, 0},
      {8, 0, 1, 5'000'000, 2},
      {8, 0, 2, 5'000'000, 2},
      {8, 0, 0, 5'000'001, 1},
      {7, 59, 59, 5'000'000, 0},
      {7, 59, 58, 5'000'000, -2},
      {8, 0, 0, 4'999'999, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AreaAdMgr::GetTimeStamp(At(1970, 1, 1, c.h, c.m, c.s, c.sub)), c.stamp)
        << c.h << ":" << c.m << ":" << c.s << " +" << c.sub;
}

TEST(RegionalPolicyTime, StampRangeIsThirtyTwoBits) {
  EXPECT_EQ(AreaAdMgr::GetTimeStamp(At(2038, 1, 19, 11, 14, 7)),
            std::numeric_limits<int32_t>::max());
  // One second past either end gives no stamp instead of a wrapped one.
  EXPECT_EQ(AreaAdMgr::GetTimeStamp(At(2038, 1, 19, 11, 14, 8)), std::nullopt);
  EXPECT_EQ(AreaAdMgr::GetTimeStamp(At(1901, 12, 14, 4, 45, 52)),
            std::numeric_limits<int32_t>::min());
  EXPECT_EQ(AreaAdMgr::GetTimeStamp(At(1901, 12, 14, 4, 45, 51)), std::nullopt);
}

TEST(RegionalPolicyTime, NowOnBeijingAndOtherZones) {
  // 2024-10-25 10:00:00 UTC.
  const int64_t unix = 1729850400;
  SetDevice("2024-10-25T10:00:00Z", "UTC+8");
  EXPECT_EQ(AreaAdMgr::bjNow(), unix);
  auto local = AreaAdMgr::GetDateTime(AreaAdMgr::bjNow());
  ASSERT_TRUE(local);
  EXPECT_EQ(
      std::tuple(local->year, local->month, local->day, local->hour, local->minute, local->second),
      std::tuple(2024, 10, 25, 18, 0, 0));

  // UTC-3: the stamp is 11 hours early, and so is the date-time made from it.
  SetDevice("2024-10-25T10:00:00Z", "UTC-3");
  // The device's wall clock, 07:00, is taken as Beijing time. That is 23:00 UTC on the day before,
  // 11 hours short of the real 10:00 UTC.
  EXPECT_EQ(AreaAdMgr::bjNow(), unix - 11 * 3600);
  // GetDateTime shows a stamp in the device zone, so 23:00 UTC on the 24th becomes 20:00 at UTC-3.
  local = AreaAdMgr::GetDateTime(AreaAdMgr::bjNow());
  ASSERT_TRUE(local);
  EXPECT_EQ(
      std::tuple(local->year, local->month, local->day, local->hour, local->minute, local->second),
      std::tuple(2024, 10, 24, 20, 0, 0));  // local 07:00 minus 11 h
}

TEST(RegionalPolicyTime, StringStampIsWholeSecondsFromTheBase) {
  ASSERT_TRUE(plat::clock::SetZone("UTC+8"));
  // The base shows as 08:00 on a UTC+8 device, so one day later is 2 January at 08:00, not
  // midnight.
  auto day = AreaAdMgr::GetDateTime(std::string_view("86400"));
  ASSERT_TRUE(day);
  EXPECT_EQ(std::tuple(day->year, day->month, day->day, day->hour), std::tuple(1970, 1, 2, 8));
  auto plusDay = AreaAdMgr::GetDateTime(std::string_view("+86400"));
  ASSERT_TRUE(plusDay);
  EXPECT_EQ(plusDay->ticks, day->ticks);
  auto hourBefore = AreaAdMgr::GetDateTime(std::string_view("-3600"));
  ASSERT_TRUE(hourBefore);
  EXPECT_EQ(std::tuple(hourBefore->year, hourBefore->month, hourBefore->day, hourBefore->hour),
            std::tuple(1970, 1, 1, 7));
  // Text that is not a whole number, or too long once read as ticks, gives nothing.
  for (const char* bad : {"abc", "1.5", "12x", "10000000000000", "+-5", "++5", "-+5", "--5"})
    EXPECT_FALSE(AreaAdMgr::GetDateTime(std::string_view(bad))) << bad;
  // The numeric overload has the same limit: this many seconds times ten million ticks does not
  // fit in 64 bits.
  EXPECT_FALSE(AreaAdMgr::GetDateTime(std::numeric_limits<int64_t>::max()));
}

class RegionalPolicyNow : public testing::Test {
 protected:
  // IsWorkDay consults the special days, so the table is loaded before each test.
  void SetUp() override {
    mgr_ = AreaAdMgr::Ins();
    mgr_->RequestSpecialDay();
  }
  plat::Engine e_;
  AreaAdMgr* mgr_ = nullptr;
};

// IsWorkDay checks the hour first: in the evening it is false even on a listed working day. Next a
// listed entry decides, so Sunday 2024-02-04 at 10:00 is a working day, and only unlisted dates
// fall back to the weekend rule. InFreeTime is true at weekends or in the free hours and ignores
// the table, so National Day at 10:00 is not free time.
TEST_F(RegionalPolicyNow, QueriesOnListedAndUnlistedDays) {
  struct Case {
    const char* clock;
    bool workDay, freeTime, weekend;
  } cases[] = {
      {"2024-02-04T10:00:00+08:00", true, true, true},     // Sunday, make-up working day
      {"2024-10-01T10:00:00+08:00", false, false, false},  // Tuesday, National Day
      {"2024-10-01T21:00:00+08:00", false, true, false},
      {"2024-02-04T20:00:00+08:00", false, true, true},   // listed, but free time
      {"2025-03-05T10:00:00+08:00", true, false, false},  // no entry
      {"2025-03-05T21:00:00+08:00", false, true, false},
      {"2025-03-08T10:00:00+08:00", false, true, true},  // no entry, Saturday
  };
  for (const Case& c : cases) {
    SetDevice(c.clock, "UTC+8");
    EXPECT_EQ(mgr_->IsWorkDay(), c.workDay) << c.clock;
    EXPECT_EQ(AreaAdMgr::InFreeTime(), c.freeTime) << c.clock;
    EXPECT_EQ(AreaAdMgr::IsWeekend(), c.weekend) << c.clock;
  }
}

// With no usable time the answers are those of an ordinary working day: no free time, no weekend,
// a work day.
TEST_F(RegionalPolicyNow, UnknownTimeAnswersFixedValues) {
  // Stamp 0 (no time known), and a clock past the 32-bit range, which is treated the same way.
  for (const char* clock :
       {"1970-01-01T08:00:00+08:00", "2038-01-19T11:14:08+08:00", "2100-06-01T10:00:00+08:00"}) {
    SetDevice(clock, "UTC+8");
    EXPECT_EQ(AreaAdMgr::bjNow(), 0) << clock;
    EXPECT_FALSE(AreaAdMgr::InFreeTime()) << clock;
    EXPECT_FALSE(AreaAdMgr::IsWeekend()) << clock;
    EXPECT_TRUE(mgr_->IsWorkDay()) << clock;
  }
  // The last second that fits in 32 bits still counts as a known time. The fallback to 0 starts
  // one second later, at 11:14:08.
  SetDevice("2038-01-19T11:14:07+08:00", "UTC+8");
  EXPECT_EQ(AreaAdMgr::bjNow(), std::numeric_limits<int32_t>::max());
}

}  // namespace
