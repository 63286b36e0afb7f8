// The regional ad policy module: Beijing-time queries, China's 2024 holiday table and the
// restricted-city flag from the publisher's geolocation service. Clients read 是禁区 and the time
// queries; nothing in the game itself consults them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace regional_policy {

// A wall-clock calendar date-time without a zone, to 100 ns ticks, years 1 to 9999.
struct CalendarDateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

  int64_t ticks = 0;  // since 1970-01-01 00:00:00 on the same wall clock
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int64_t subTicks = 0;  // ticks within the second
  int dayOfWeek = 4;     // 0 = Sunday .. 6 = Saturday

  static std::optional<CalendarDateTime> FromTicks(int64_t ticks);
  static std::optional<CalendarDateTime> Make(int year, int month, int day, int hour = 0,
                                              int minute = 0, int second = 0, int64_t subTicks = 0);
};

struct SpecialDay {
  bool holiday = false;
  std::string name;
  int wage = 0;
  bool after = false;
  std::string date;
  int rest = 0;

  static void Describe(plat::TypeBuilder<SpecialDay>& t) {
    t.field(&SpecialDay::holiday, "holiday");
    t.field(&SpecialDay::name, "name");
    t.field(&SpecialDay::wage, "wage");
    t.field(&SpecialDay::after, "after");
    t.field(&SpecialDay::date, "date");
    t.field(&SpecialDay::rest, "rest");
  }
};

struct SpecialDayList {
  std::vector<SpecialDay> specialDays;

  // The entry for the calendar date of `date`, or nullptr.
  const SpecialDay* FindInfo(const CalendarDateTime& date) const;

  static void Describe(plat::TypeBuilder<SpecialDayList>& t) {
    t.field(&SpecialDayList::specialDays, "specialDays");
  }
};

struct AddressData {
  std::string city;
  static void Describe(plat::TypeBuilder<AddressData>& t) { t.field(&AddressData::city, "city"); }
};

struct AddressResponseBody {
  AddressData data;
  static void Describe(plat::TypeBuilder<AddressResponseBody>& t) {
    t.field(&AddressResponseBody::data, "data");
  }
};

class AreaAdMgr : public plat::Component {
 public:
  bool 是禁区 = false;

  static const std::string holidayMsg;
  static const std::array<std::string_view, 18> kRestrictedCities;

  // The module object: the first live one, else a new persistent object "AreaAdMgr".
  static AreaAdMgr* Ins();

  void CreateInstance();
  void RequestAdress();
  void RequestSpecialDay();

  // ---- Beijing time. A stamp counts seconds from the wall-clock 1970-01-01 08:00:00; 0: no time.
  // Empty when the difference does not fit 32 bits.
  static std::optional<int32_t> GetTimeStamp(const CalendarDateTime& dt);
  // 0 while the device clock lies outside the 32-bit stamp range (after 2038-01-19 11:14:07).
  static int64_t bjNow();
  // Empty when the result falls outside years 1..9999 or the text is not a whole number.
  static std::optional<CalendarDateTime> GetDateTime(int64_t timeStamp);
  static std::optional<CalendarDateTime> GetDateTime(std::string_view timeStamp);
  static bool IsWeekendIn(const CalendarDateTime& dateTime);
  static bool IsWeekendIn(int64_t timeStemp);
  static bool IsFreeTime(const CalendarDateTime& dateTime);
  static bool IsFreeTime(int64_t timeStemp);
  static bool InFreeTime();
  static bool IsWeekend();
  bool IsWorkDay() const;

  // A hook for the publisher's diagnostics; it does nothing.
  static void ELog(std::string_view content, plat::ObjectRef obj = {});

  // The loaded holiday table (read-only).
  static const SpecialDayList& LoadedSpecialDays() { return specialDayList; }

  static void Describe(plat::TypeBuilder<AreaAdMgr>& t);

 private:
  plat::Routine CityRequestRoutine();

  bool 禁区判断 = false;
  bool gotSpecialDayInfo = false;
  static SpecialDayList specialDayList;
};

}  // namespace regional_policy
