// China's 2024 public holidays and make-up working days, and their loading and lookup.
#include <regex>

#include "platform/data/json_record.h"
#include "platform/log/log.h"
#include "regional_policy/area_ad_mgr.h"

namespace regional_policy {

// One compact document, entries in date order, keyed by month and day.
const std::string AreaAdMgr::holidayMsg =
    R"json({"code":0,"holiday":{"01-01":{"holiday":true,"name":"元旦","wage":3,"date":"2024-01-01","rest":1},"02-04":{"holiday":false,"name":"春节前补班","wage":1,"after":false,"target":"春节","date":"2024-02-04","rest":29},"02-10":{"holiday":true,"name":"初一","wage":3,"date":"2024-02-10","rest":35},"02-11":{"holiday":true,"name":"初二","wage":3,"date":"2024-02-11","rest":1},"02-12":{"holiday":true,"name":"初三","wage":3,"date":"2024-02-12","rest":1},"02-13":{"holiday":true,"name":"初四","wage":2,"date":"2024-02-13","rest":1},"02-14":{"holiday":true,"name":"初五","wage":2,"date":"2024-02-14","rest":1},"02-15":{"holiday":true,"name":"初六","wage":2,"date":"2024-02-15","rest":1},"02-16":{"holiday":true,"name":"初七","wage":2,"date":"2024-02-16","rest":1},"02-17":{"holiday":true,"name":"初八","wage":2,"date":"2024-02-17","rest":1},"02-18":{"holiday":false,"name":"春节后补班","wage":1,"after":true,"target":"春节","date":"2024-02-18","rest":1},"04-04":{"holiday":true,"name":"清明节","wage":3,"date":"2024-04-04","rest":9},"04-05":{"holiday":true,"name":"清明节","wage":2,"date":"2024-04-05","rest":1},"04-06":{"holiday":true,"name":"清明节","wage":2,"date":"2024-04-06","rest":1},"04-07":{"holiday":false,"name":"清明节后补班","wage":1,"after":true,"target":"清明节","date":"2024-04-07","rest":1},"04-28":{"holiday":false,"name":"劳动节前补班","wage":1,"after":false,"target":"劳动节","date":"2024-04-28","rest":21},"05-01":{"holiday":true,"name":"劳动节","wage":3,"date":"2024-05-01","rest":24},"05-02":{"holiday":true,"name":"劳动节","wage":2,"date":"2024-05-02","rest":1},"05-03":{"holiday":true,"name":"劳动节","wage":3,"date":"2024-05-03","rest":1},"05-04":{"holiday":true,"name":"劳动节","wage":3,"date":"2024-05-04","rest":1},"05-05":{"holiday":true,"name":"劳动节","wage":3,"date":"2024-05-05","rest":1},"05-11":{"holiday":false,"name":"劳动节后补班","wage":1,"after":true,"target":"劳动节","date":"2024-05-11","rest":5},"06-08":{"holiday":true,"name":"端午节","wage":2,"date":"2024-06-08","rest":1},"06-09":{"holiday":true,"name":"端午节","wage":2,"date":"2024-06-09","rest":1},"06-10":{"holiday":true,"name":"端午节","wage":3,"date":"2024-06-10","rest":1},"09-14":{"holiday":false,"name":"中秋节前补班","wage":1,"after":false,"target":"中秋节","date":"2024-09-14","rest":90},"09-15":{"holiday":true,"name":"中秋节","wage":2,"date":"2024-09-15","rest":91},"09-16":{"holiday":true,"name":"中秋节","wage":2,"date":"2024-09-16"},"09-17":{"holiday":true,"name":"中秋节","wage":3,"date":"2024-09-17"},"09-29":{"holiday":false,"name":"国庆节前补班","wage":1,"after":false,"target":"国庆节","date":"2024-09-29","rest":11},"10-01":{"holiday":true,"name":"国庆节","wage":3,"date":"2024-10-01","rest":13},"10-02":{"holiday":true,"name":"国庆节","wage":3,"date":"2024-10-02","rest":1},"10-03":{"holiday":true,"name":"国庆节","wage":3,"date":"2024-10-03","rest":1},"10-04":{"holiday":true,"name":"国庆节","wage":2,"date":"2024-10-04"},"10-05":{"holiday":true,"name":"国庆节","wage":2,"date":"2024-10-05","rest":1},"10-06":{"holiday":true,"name":"国庆节","wage":2,"date":"2024-10-06","rest":1},"10-07":{"holiday":true,"name":"国庆节","wage":2,"date":"2024-10-07","rest":1},"10-12":{"holiday":false,"name":"国庆节后补班","wage":1,"after":true,"target":"国庆节","date":"2024-10-12"}}})json";

// One table shared by all AreaAdMgr objects, while gotSpecialDayInfo belongs to each object, so a
// second object loads the table again and replaces this one. Until the first load it is empty, and
// IsWorkDay then goes by hour and weekday alone.
SpecialDayList AreaAdMgr::specialDayList;

namespace {
std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() == 1 ? "0" + s : s;
}
}  // namespace

const SpecialDay* SpecialDayList::FindInfo(const CalendarDateTime& date) const {
  // The key must match the table's date text exactly, zeros included: year 2024, month 2, day 4
  // give "2024-02-04". The time of day plays no part.
  std::string key =
      std::to_string(date.year) + "-" + TwoDigits(date.month) + "-" + TwoDigits(date.day);
  // Returns a pointer into specialDays, so it must not be kept across a reload. The built-in table
  // has only 2024 dates, and a day in another year finds nothing there.
  for (const SpecialDay& d : specialDays)
    if (d.date == key) return &d;
  return nullptr;
}

void AreaAdMgr::RequestSpecialDay() {
  if (gotSpecialDayInfo) return;
  // Each entry is a flat object that starts with "holiday", so it ends at its first closing brace.
  static const std::regex entry(R"(\{"holiday"[^}]*\},?)");
  // The document keys its entries by month and day, but SpecialDayList reads an array, so the
  // entries are cut out and joined under the field name it registers.
  std::string list = "{\"specialDays\":[";
  // From "01-01":{"holiday":true, ... "rest":1}, the match starts at the brace and takes the comma
  // along. The outer object is not matched, because it opens with "code".
  for (auto it = std::sregex_iterator(holidayMsg.begin(), holidayMsg.end(), entry);
       it != std::sregex_iterator(); ++it)
    list += it->str();
  // The last entry is followed by a closing brace instead of a comma, so the joined array has no
  // trailing comma.
  list += "]}";
  SpecialDayList loaded;
  std::string error;
  // A failed read is logged and the function carries on, so the steps below run either way.
  if (!plat::data::ReadJsonRecord(list, loaded, error))
    plat::log::EngineError("AreaAdMgr: holiday table unreadable: " + error);
  specialDayList = std::move(loaded);
  ELog(std::to_string(specialDayList.specialDays.size()), plat::ObjectRef(object()));
  // Set whether or not the read succeeded, so this object tries only once.
  gotSpecialDayInfo = true;
  // Has to follow the assignment above, because IsWorkDay looks today up in the shared table. ELog
  // does nothing, but its argument is still evaluated, so the clock is read here.
  ELog(std::string("工作日获取成功,今天是工作日:") + (IsWorkDay() ? "True" : "False"),
       plat::ObjectRef(object()));
}

}  // namespace regional_policy
