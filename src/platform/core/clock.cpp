/*
 * Keeps one process-wide clock, a UTC instant in whole milliseconds plus a zone, and converts
 * between instants, calendar fields and ISO text. The system time is read when the state is first
 * used and on a reset; between those, time moves only by Advance or an explicit set. The calendar
 * functions are pure arithmetic on days since 1970-01-01, while the local ones first ask
 * OffsetSeconds for the zone's shift at the instant in question.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace plat::clock {
namespace {

// fixedOffset is in seconds east of UTC and counts only while fixed is true; otherwise zoneName
// decides the offset.
struct ClockState {
  int64_t nowMs = 0;
  double fractionMs = 0;  // sub-millisecond remainder of advanced frame time
  std::string zoneName = "UTC";
  bool fixed = true;
  int fixedOffset = 0;
};

int64_t SystemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ClockState& State() {
  static ClockState s = [] {
    ClockState st;
    st.nowMs = SystemNowMs();
    // The machine's own zone until one is set.
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
      st.zoneName = tz;
      st.fixed = false;
    } else if (std::filesystem::exists("/etc/localtime")) {
      // A marker rather than a zone to look up: OffsetSeconds leaves TZ alone when it sees this
      // name.
      st.zoneName = "localtime";
      st.fixed = false;
    }
    return st;
  }();
  return s;
}

// Rounds down where plain division rounds toward zero, so -1 ms falls in second -1, not 0. Times
// before 1970 depend on this.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads a whole string as an offset in seconds: "UTC-03:30" gives -(3 * 3600 + 30 * 60) = -12600.
// The colon and minutes may be missing; out is left alone on failure.
bool ParseFixedOffset(std::string_view z, int& out) {
  if (z == "UTC" || z == "Z" || z == "GMT") return out = 0, true;
  if (z.starts_with("UTC") || z.starts_with("GMT")) z.remove_prefix(3);
  if (z.empty() || (z[0] != '+' && z[0] != '-')) return false;
  int sign = z[0] == '-' ? -1 : 1;
  z.remove_prefix(1);
  int h = 0, m = 0;
  size_t i = 0;
  auto digit = [&](size_t k) { return k < z.size() && z[k] >= '0' && z[k] <= '9'; };
  if (!digit(0)) return false;
  while (digit(i) && i < 2) h = h * 10 + (z[i++] - '0');
  if (i < z.size() && z[i] == ':') ++i;
  size_t mStart = i;
  while (digit(i) && i - mStart < 2) m = m * 10 + (z[i++] - '0');
  if (i != z.size() || h > 14 || m > 59) return false;
  out = sign * (h * 3600 + m * 60);
  return true;
}

std::mutex gTzMutex;

}  // namespace

int64_t NowUtcMs() {
  return State().nowMs;
}
void SetNowUtcMs(int64_t utcMs) {
  State().nowMs = utcMs;
  State().fractionMs = 0;
}
void ResetToSystemTime() {
  SetNowUtcMs(SystemNowMs());
}

void Advance(double seconds) {
  // Far beyond any run (about 285 million years), and inside 64 bits of milliseconds.
  constexpr double kBoundMs = 9e18;
  // One NaN or infinity would stay in fractionMs and spoil every later frame.
  if (!std::isfinite(seconds)) return;
  ClockState& s = State();
  s.fractionMs += seconds * 1000.0;
  double whole = std::floor(s.fractionMs);
  double next = static_cast<double>(s.nowMs) + whole;
  // Tested in floating point, before the integer sum could overflow.
  if (std::fabs(next) > kBoundMs) {
    s.nowMs = static_cast<int64_t>(next > 0 ? kBoundMs : -kBoundMs);
    s.fractionMs = 0;
    return;
  }
  s.nowMs += static_cast<int64_t>(whole);
  s.fractionMs -= whole;
}

bool SetZone(std::string_view zone, std::string* error) {
  ClockState& s = State();
  int offset;
  // Fixed forms come first, so "UTC" needs no zone database.
  if (ParseFixedOffset(zone, offset)) {
    s.zoneName = std::string(zone);
    s.fixed = true;
    s.fixedOffset = offset;
    return true;
  }
  std::string name(zone);
  // The name is appended to the database folder, so one that could lead out of it is refused.
  if (name.empty() || name.find("..") != std::string::npos || name[0] == '/' ||
      !std::filesystem::is_regular_file("/usr/share/zoneinfo/" + name)) {
    if (error) *error = "unknown time zone \"" + name + "\"";
    return false;
  }
  s.zoneName = name;
  s.fixed = false;
  return true;
}

const std::string& ZoneName() {
  return State().zoneName;
}

// The C library converts by the process-wide TZ variable, so a named zone is swapped in, read and
// swapped out again under the mutex.
int OffsetSeconds(int64_t utcMs) {
  ClockState& s = State();
  if (s.fixed) return s.fixedOffset;
  std::lock_guard lock(gTzMutex);
  const char* old = std::getenv("TZ");
  // A copy, since setenv may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  if (s.zoneName != "localtime") setenv("TZ", s.zoneName.c_str(), 1);
  tzset();
  std::time_t t = static_cast<std::time_t>(FloorDiv(utcMs, 1000));
  std::tm tm{};
  localtime_r(&t, &tm);
  if (s.zoneName != "localtime") {
    // An unset TZ must become unset again: an empty one means something else to the C library.
    if (old)
      setenv("TZ", saved.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  return static_cast<int>(tm.tm_gmtoff);
}

// Counts years from March, which puts the leap day last, in eras of 400 years or 146097 days. For
// 1970-01-01, era 4 and day 135080 within it make 719468, and the subtraction brings that to 0.
int64_t DaysFromCivil(int y, int m, int d) {
  // Howard Hinnant's days_from_civil.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

DateTime ToUtc(int64_t utcMs) {
  DateTime dt;
  // Rounding down keeps msOfDay within 0..86399999 before 1970 too.
  int64_t days = FloorDiv(utcMs, 86400000);
  int64_t msOfDay = utcMs - days * 86400000;
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int y = static_cast<int>(yoe + era * 400);
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  dt.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  dt.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before.
  dt.year = y + (dt.month <= 2);
  dt.hour = static_cast<int>(msOfDay / 3600000);
  dt.minute = static_cast<int>(msOfDay / 60000 % 60);
  dt.second = static_cast<int>(msOfDay / 1000 % 60);
  dt.millisecond = static_cast<int>(msOfDay % 1000);
  // Adding 11 keeps the value positive for negative days: day -1 gives 10 % 7 = 3, a Wednesday.
  dt.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  dt.dayOfYear = static_cast<int>(days - DaysFromCivil(dt.year, 1, 1) + 1);
  return dt;
}

DateTime ToLocal(int64_t utcMs) {
  return ToUtc(utcMs + static_cast<int64_t>(OffsetSeconds(utcMs)) * 1000);
}
DateTime NowLocal() {
  return ToLocal(NowUtcMs());
}

// A plain sum, so a field past its range carries over; weekday and dayOfYear are ignored.
int64_t FromUtc(const DateTime& u) {
  return DaysFromCivil(u.year, u.month, u.day) * 86400000 + u.hour * 3600000LL +
         u.minute * 60000LL + u.second * 1000LL + u.millisecond;
}

int64_t FromLocal(const DateTime& local) {
  int64_t wall = FromUtc(local);
  // Try the offsets around that instant; the first consistent one wins.
  int64_t guess = wall - static_cast<int64_t>(OffsetSeconds(wall)) * 1000;
  int64_t again = wall - static_cast<int64_t>(OffsetSeconds(guess)) * 1000;
  return std::min(guess, again);
}

// Takes a date, then optionally a time, a fraction and an offset. The outputs are written only on
// success.
bool ParseIso8601(std::string_view t, int64_t& utcMs, std::optional<int>* offsetOut) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  int consumed = 0;
  std::string text(t);
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) != 3) return false;
  size_t i = static_cast<size_t>(consumed);
  double frac = 0;
  if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) {
    int c2 = 0;
    if (std::sscanf(text.c_str() + i + 1, "%2d:%2d:%2d%n", &h, &mi, &s, &c2) != 3) return false;
    i += 1 + static_cast<size_t>(c2);
    if (i < text.size() && text[i] == '.') {
      size_t start = i;
      ++i;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      frac = std::atof(std::string("0").append(text.substr(start, i - start)).c_str());
    }
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
  std::optional<int> offset;
  if (i < text.size()) {
    int off;
    // This must use up all remaining text, so trailing characters fail the parse.
    if (!ParseFixedOffset(std::string_view(text).substr(i), off)) return false;
    offset = off;
  }
  DateTime dt;
  dt.year = y, dt.month = mo, dt.day = d, dt.hour = h, dt.minute = mi, dt.second = s;
  // May round up to 1000, as .9996 does; FromUtc carries it into the next second.
  dt.millisecond = static_cast<int>(std::lround(frac * 1000));
  utcMs = FromUtc(dt) - static_cast<int64_t>(offset.value_or(0)) * 1000;
  // Lets the caller tell a written "Z" (0) from no offset at all (empty).
  if (offsetOut) *offsetOut = offset;
  return true;
}

std::string FormatIso8601Local(int64_t utcMs) {
  DateTime l = ToLocal(utcMs);
  int off = OffsetSeconds(utcMs);
  char buf[64];
  // The sign is printed apart from the absolute value, or -1800 would lose it: its hour part is 0.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", l.year, l.month, l.day,
                l.hour, l.minute, l.second, off < 0 ? '-' : '+', std::abs(off) / 3600,
                std::abs(off) / 60 % 60);
  return buf;
}

}  // namespace plat::clock
