// Beijing-time queries of AreaAdMgr. Time comes from the engine's device clock and zone only.
#include <charconv>
#include <limits>

#include "platform/core/clock.h"
#include "regional_policy/area_ad_mgr.h"

namespace regional_policy {
namespace {

constexpr int64_t kTicksPerMs = 10'000;
// GetTimeStamp takes this off before counting seconds, so 09:00:00 on 1970-01-01 gives 3600.
constexpr int64_t kEpochOffsetTicks = 8 * 3600 * CalendarDateTime::kTicksPerSecond;  // 08:00:00

// Rounds down, where the built-in division rounds toward zero. Times before 1970 need this to land
// in the right day: FloorDiv(-1, 86400) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 to a civil date and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count with the previous year, which puts a leap day at the very end of
  // the shifted year.
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  // March is month 0 here, and (153 * month + 2) / 5 gives the days before it: 31 for April, 61
  // for May.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the era is 4 and doe is 135080; 4 * 146097 + 135080 is 719468, so the result is
  // 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  // The corrections take the leap days out of doe before the division by 365; without them late
  // days of an era would fall into the wrong year.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

const int64_t kMinTicks = DaysFromCivil(1, 1, 1) * CalendarDateTime::kTicksPerDay;
const int64_t kMaxTicks = DaysFromCivil(10000, 1, 1) * CalendarDateTime::kTicksPerDay - 1;

// Wall-clock 1970-01-01 00:00:00 UTC seen on the device, with the zone's offset of that date.
int64_t BaseTicks() {
  // On a device at UTC+8 this equals kEpochOffsetTicks, so there GetDateTime reverses GetTimeStamp
  // and stamp 0 comes back as 08:00:00.
  return int64_t{plat::clock::OffsetSeconds(0)} * CalendarDateTime::kTicksPerSecond;
}

std::optional<CalendarDateTime> BasePlus(int64_t ticks) {
  int64_t sum;
  if (__builtin_add_overflow(BaseTicks(), ticks, &sum)) return std::nullopt;
  return CalendarDateTime::FromTicks(sum);
}

}  // namespace

std::optional<CalendarDateTime> CalendarDateTime::FromTicks(int64_t ticks) {
  if (ticks < kMinTicks || ticks > kMaxTicks) return std::nullopt;
  CalendarDateTime dt;
  dt.ticks = ticks;
  int64_t days = FloorDiv(ticks, kTicksPerDay);
  int64_t inDay = ticks - days * kTicksPerDay;
  CivilFromDays(days, dt.year, dt.month, dt.day);
  int64_t secs = inDay / kTicksPerSecond;
  dt.subTicks = inDay % kTicksPerSecond;
  dt.hour = static_cast<int>(secs / 3600);
  dt.minute = static_cast<int>(secs / 60 % 60);
  dt.second = static_cast<int>(secs % 60);
  // 1970-01-01 was a Thursday, hence the 4. The added 7 keeps earlier days in 0..6: day -5 gives
  // (-1 + 7) % 7 = 6, a Saturday.
  dt.dayOfWeek = static_cast<int>(((days + 4) % 7 + 7) % 7);
  return dt;
}

std::optional<CalendarDateTime> CalendarDateTime::Make(int year, int month, int day, int hour,
                                                       int minute, int second, int64_t subTicks) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59 || subTicks < 0 ||
      subTicks >= kTicksPerSecond)
    return std::nullopt;
  int64_t days = DaysFromCivil(year, month, day);
  int y, m, d;
  // Converting back finds days past the end of the month without a table of lengths: 31 April
  // returns as 1 May, so d is 1.
  CivilFromDays(days, y, m, d);
  if (d != day) return std::nullopt;  // 31 April and the like
  return FromTicks(days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond +
                   subTicks);
}

std::optional<int32_t> AreaAdMgr::GetTimeStamp(const CalendarDateTime& dt) {
  // Whole seconds, the half going to the even neighbour; done in integers so that no tick is lost.
  int64_t diff = dt.ticks - kEpochOffsetTicks;
  int64_t q = FloorDiv(diff, CalendarDateTime::kTicksPerSecond);
  int64_t r = diff - q * CalendarDateTime::kTicksPerSecond;
  constexpr int64_t kHalf = CalendarDateTime::kTicksPerSecond / 2;
  // 2.5 s has q = 2 and stays 2, while 3.5 s has q = 3 and becomes 4. Flooring keeps r
  // non-negative, so -0.5 s starts at q = -1 and becomes 0.
  if (r > kHalf || (r == kHalf && q % 2 != 0)) ++q;
  if (q < std::numeric_limits<int32_t>::min() || q > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(q);
}

// Shifts UTC to the device's wall clock and counts the stamp from there. A step that overflows or
// leaves the range gives 0, which the queries below read as no time.
int64_t AreaAdMgr::bjNow() {
  int64_t utcMs = plat::clock::NowUtcMs();
  int64_t wallMs;
  if (__builtin_add_overflow(utcMs, int64_t{plat::clock::OffsetSeconds(utcMs)} * 1000, &wallMs))
    return 0;
  int64_t wallTicks;
  if (__builtin_mul_overflow(wallMs, kTicksPerMs, &wallTicks)) return 0;
  auto local = CalendarDateTime::FromTicks(wallTicks);
  if (!local) return 0;
  return GetTimeStamp(*local).value_or(0);
}

std::optional<CalendarDateTime> AreaAdMgr::GetDateTime(int64_t timeStamp) {
  int64_t ticks;
  if (__builtin_mul_overflow(timeStamp, CalendarDateTime::kTicksPerSecond, &ticks))
    return std::nullopt;
  return BasePlus(ticks);
}

std::optional<CalendarDateTime> AreaAdMgr::GetDateTime(std::string_view timeStamp) {
  // Seven zeros turn whole seconds into ticks; the sum is parsed as one 64-bit number.
  while (!timeStamp.empty() && (timeStamp.front() == ' ' || timeStamp.front() == '\t'))
    timeStamp.remove_prefix(1);
  // One sign at most: "+-5" is not a number, though the parse below would take "-5".
  if (!timeStamp.empty() && timeStamp.front() == '+') {
    timeStamp.remove_prefix(1);
    if (!timeStamp.empty() && (timeStamp.front() == '-' || timeStamp.front() == '+'))
      return std::nullopt;
  }
  std::string text(timeStamp);
  text += "0000000";
  int64_t ticks = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
  // The end check refuses stray characters: "5 " becomes "5 0000000", and parsing stops at the
  // space.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return BasePlus(ticks);
}

bool AreaAdMgr::IsWeekendIn(const CalendarDateTime& dateTime) {
  return dateTime.dayOfWeek == 6 || dateTime.dayOfWeek == 0;
}
bool AreaAdMgr::IsWeekendIn(int64_t timeStemp) {
  auto dt = GetDateTime(timeStemp);
  return dt && IsWeekendIn(*dt);
}
bool AreaAdMgr::IsFreeTime(const CalendarDateTime& dateTime) {
  // Only the hour counts, so free time runs from 20:00 to 06:59 and 19:59 is still outside it.
  return dateTime.hour < 7 || dateTime.hour > 19;
}
bool AreaAdMgr::IsFreeTime(int64_t timeStemp) {
  auto dt = GetDateTime(timeStemp);
  return dt && IsFreeTime(*dt);
}

bool AreaAdMgr::InFreeTime() {
  // Stamp 0 would still convert to a real date, so it has to be ruled out first.
  if (bjNow() == 0) return false;
  auto now = GetDateTime(bjNow());
  return now && (IsFreeTime(*now) || IsWeekendIn(*now));
}

bool AreaAdMgr::IsWeekend() {
  if (bjNow() == 0) return false;
  auto now = GetDateTime(bjNow());
  return now && IsWeekendIn(*now);
}

// Answers for the current moment, not the whole day: an unlisted Tuesday at 21:00 gives false
// because the hour is free time. Without a usable time the answer is true, in line with InFreeTime
// giving false.
bool AreaAdMgr::IsWorkDay() const {
  if (bjNow() == 0) return true;
  auto now = GetDateTime(bjNow());
  if (!now) return true;
  // A listed date decides by the table alone: a make-up day on a Sunday is a working day.
  if (const SpecialDay* entry = specialDayList.FindInfo(*now))
    return !IsFreeTime(*now) && !entry->holiday;
  return !InFreeTime();
}

}  // namespace regional_policy
