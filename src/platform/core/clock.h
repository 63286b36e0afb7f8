// The device clock: current UTC time and the device's time zone. It starts at the system time (or
// a time set for tests) and advances with real frame time. Game code reads time only from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::clock {

struct DateTime {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int weekday = 4;  // 0 = Sunday .. 6 = Saturday
  int dayOfYear = 1;
};

int64_t NowUtcMs();
void SetNowUtcMs(int64_t utcMs);
void Advance(double seconds);
void ResetToSystemTime();

// Zones: "UTC", "UTC+8", "UTC-03:30", "+08:00", or a zone name from the system's zone database
// ("Asia/Shanghai"). False with an error for anything else; the zone is unchanged then.
bool SetZone(std::string_view zone, std::string* error = nullptr);
const std::string& ZoneName();
int OffsetSeconds(int64_t utcMs);  // the device zone's offset from UTC at that instant

DateTime ToUtc(int64_t utcMs);
DateTime ToLocal(int64_t utcMs);
DateTime NowLocal();
int64_t FromUtc(const DateTime& utc);
int64_t FromLocal(const DateTime& local);             // the first instant with that wall-clock time
int64_t DaysFromCivil(int year, int month, int day);  // days since 1970-01-01

// "2024-10-25T18:00:00+08:00", "...Z", fractional seconds allowed. Without an offset the time is
// taken as UTC. offsetSeconds receives the written offset when there is one.
bool ParseIso8601(std::string_view text, int64_t& utcMs,
                  std::optional<int>* offsetSeconds = nullptr);
std::string FormatIso8601Local(int64_t utcMs);

}  // namespace plat::clock
