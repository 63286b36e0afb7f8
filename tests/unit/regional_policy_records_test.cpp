// The JSON-to-record reader and the embedded holiday table.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/value.h"
#include "platform/data/json_record.h"
#include "regional_policy/area_ad_mgr.h"

namespace {

using regional_policy::AddressResponseBody;
using regional_policy::AreaAdMgr;
using regional_policy::CalendarDateTime;
using regional_policy::SpecialDay;
using regional_policy::SpecialDayList;

// The text leaves out wage, after and rest, so those fields must still hold 0, false and 0 after a
// successful read. The nested "extra" object shows that structured content the record has no use
// for does not make the read fail.
TEST(JsonRecord, ReadsByNameAndKeepsDefaults) {
  SpecialDay d;
  std::string error;
  ASSERT_TRUE(plat::data::ReadJsonRecord(
      R"({"holiday":true,"name":"元旦","target":"x","extra":{"a":[1]},"date":"d"})", d, error))
      << error;
  EXPECT_TRUE(d.holiday);
  EXPECT_EQ(d.name, "元旦");
  EXPECT_EQ(d.date, "d");
  EXPECT_EQ(d.wage, 0);
  EXPECT_FALSE(d.after);
  EXPECT_EQ(d.rest, 0);

  // Here the record holds another record: the "data" object is read into body.data by the same
  // by-name matching.
  AddressResponseBody body;
  ASSERT_TRUE(plat::data::ReadJsonRecord(R"({"code":0,"data":{"city":"成都市","ip":"1.2.3.4"}})",
                                         body, error));
  EXPECT_EQ(body.data.city, "成都市");
}

// A failed read must be all or nothing. The city is preset to "kept" so that even a partial write
// would show, and each text gets a fresh body so one case cannot affect the next. A null for
// "data" counts as the wrong kind, not as an absent member.
TEST(JsonRecord, BadTextOrWrongKindFailsAndLeavesTheRecord) {
  const char* bad[] = {"",
                       "not json",
                       "<html></html>",
                       "{\"data\":",
                       "[1,2]",
                       "\"text\"",
                       "null",
                       R"({"data":"成都市"})",
                       R"({"data":{"city":5}})",
                       R"({"data":null})",
                       R"({"data":{"city":["a"]}})"};
  for (const char* text : bad) {
    AddressResponseBody body;
    body.data.city = "kept";
    std::string error;
    EXPECT_FALSE(plat::data::ReadJsonRecord(text, body, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(body.data.city, "kept") << text;
  }
  // Kinds are not converted: the string "3" is no integer for wage, and the number 1 is no boolean
  // for holiday.
  SpecialDay d;
  std::string error;
  EXPECT_FALSE(plat::data::ReadJsonRecord(R"({"wage":"3"})", d, error));
  EXPECT_FALSE(plat::data::ReadJsonRecord(R"({"holiday":1})", d, error));
  // Deep nesting is refused before it is converted.
  std::string deep = "{\"data\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_FALSE(plat::data::ReadJsonRecord(deep, d, error));
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. "元旦" is six
// bytes, of which two are lead bytes, so it counts as 2. The input must be well-formed UTF-8 for
// the count to mean characters.
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// One row describes both the JSON entry and the record loaded from it, so absent members need
// markers that differ from the defaults a loaded record shows.
struct Expected {
  const char* date;
  bool holiday;
  const char* name;
  int wage;
  // Checked against the JSON only when target is set. In the other rows it is the default that the
  // loaded record must show.
  bool after;
  const char* target;  // nullptr: absent
  // The marker is -1 and not 0 because a loaded record shows 0 for an absent rest, and the JSON
  // test has to tell the two apart.
  int rest;            // -1: absent
};

// Row order matters, since both table tests compare by index. Rows with holiday false are make-up
// working days: they have wage 1 and a target, and after is true when the day follows the holiday
// it makes up for. Rows with holiday true have wage 2 or 3 and no target.
const Expected kTable[] = {
    {"2024-01-01", true, "元旦", 3, false, nullptr, 1},
    {"2024-02-04", false, "春节前补班", 1, false, "春节", 29},
    {"2024-02-10", true, "初一", 3, false, nullptr, 35},
    {"2024-02-11", true, "初二", 3, false, nullptr, 1},
    {"2024-02-12", true, "初三", 3, false, nullptr, 1},
    {"2024-02-13", true, "初四", 2, false, nullptr, 1},
    {"2024-02-14", true, "初五", 2, false, nullptr, 1},
    {"2024-02-15", true, "初六", 2, false, nullptr, 1},
    {"2024-02-16", true, "初七", 2, false, nullptr, 1},
    {"2024-02-17", true, "初八", 2, false, nullptr, 1},
    {"2024-02-18", false, "春节后补班", 1, true, "春节", 1},
    {"2024-04-04", true, "清明节", 3, false, nullptr, 9},
    {"2024-04-05", true, "清明节", 2, false, nullptr, 1},
    {"2024-04-06", true, "清明节", 2, false, nullptr, 1},
    {"2024-04-07", false, "清明节后补班", 1, true, "清明节", 1},
    {"2024-04-28", false, "劳动节前补班", 1, false, "劳动节", 21},
    {"2024-05-01", true, "劳动节", 3, false, nullptr, 24},
    {"2024-05-02", true, "劳动节", 2, false, nullptr, 1},
    {"2024-05-03", true, "劳动节", 3, false, nullptr, 1},
    {"2024-05-04", true, "劳动节", 3, false, nullptr, 1},
    {"2024-05-05", true, "劳动节", 3, false, nullptr, 1},
    {"2024-05-11", false, "劳动节后补班", 1, true, "劳动节", 5},
    {"2024-06-08", true, "端午节", 2, false, nullptr, 1},
    {"2024-06-09", true, "端午节", 2, false, nullptr, 1},
    {"2024-06-10", true, "端午节", 3, false, nullptr, 1},
    {"2024-09-14", false, "中秋节前补班", 1, false, "中秋节", 90},
    {"2024-09-15", true, "中秋节", 2, false, nullptr, 91},
    {"2024-09-16", true, "中秋节", 2, false, nullptr, -1},
    {"2024-09-17", true, "中秋节", 3, false, nullptr, -1},
    {"2024-09-29", false, "国庆节前补班", 1, false, "国庆节", 11},
    {"2024-10-01", true, "国庆节", 3, false, nullptr, 13},
    {"2024-10-02", true, "国庆节", 3, false, nullptr, 1},
    {"2024-10-03", true, "国庆节", 3, false, nullptr, 1},
    {"2024-10-04", true, "国庆节", 2, false, nullptr, -1},
    {"2024-10-05", true, "国庆节", 2, false, nullptr, 1},
    {"2024-10-06", true, "国庆节", 2, false, nullptr, 1},
    {"2024-10-07", true, "国庆节", 2, false, nullptr, 1},
    {"2024-10-12", false, "国庆节后补班", 1, true, "国庆节", -1},
};

TEST(HolidayTable, EmbeddedDocumentHasTheTableEntries) {
  const std::string& doc = AreaAdMgr::holidayMsg;
  // Counted in characters, not bytes, so the many Chinese names count one per character. An edit
  // to the embedded text that changes its length must change this number too.
  EXPECT_EQ(CodePoints(doc), 3129u);
  EXPECT_EQ(doc.find_first_of(" \t\r\n"), std::string::npos);
  plat::Value v;
  std::string error;
  ASSERT_TRUE(plat::Value::FromJson(doc, v, error)) << error;
  ASSERT_TRUE(v.IsObject());
  ASSERT_EQ(v.AsObject().size(), 2u);
  EXPECT_EQ(v.AsObject()[0].first, "code");
  EXPECT_EQ(v.AsObject()[0].second, plat::Value(0));
  const plat::Value* days = v.Find("holiday");
  ASSERT_TRUE(days && days->IsObject());
  ASSERT_EQ(days->AsObject().size(), std::size(kTable));
  for (size_t i = 0; i < std::size(kTable); ++i) {
    const Expected& x = kTable[i];
    // Members are reached by position, so this also checks that the parsed object keeps the order
    // of the text.
    const auto& [key, entry] = days->AsObject()[i];
    SCOPED_TRACE(x.date);
    // The key is the date without its year: "2024-02-04" is stored under "02-04". The full date is
    // in the entry's own "date" member.
    EXPECT_EQ(key, std::string(x.date).substr(5));
    ASSERT_TRUE(entry.IsObject());
    EXPECT_EQ(entry.AsObject().front().first, "holiday");
    EXPECT_EQ(*entry.Find("holiday"), plat::Value(x.holiday));
    EXPECT_EQ(*entry.Find("name"), plat::Value(x.name));
    EXPECT_EQ(*entry.Find("wage"), plat::Value(x.wage));
    EXPECT_EQ(*entry.Find("date"), plat::Value(x.date));
    const plat::Value* after = entry.Find("after");
    const plat::Value* target = entry.Find("target");
    // The members after and target come as a pair: an entry has both or neither.
    if (x.target) {
      ASSERT_TRUE(after && target);
      EXPECT_EQ(*after, plat::Value(x.after));
      EXPECT_EQ(*target, plat::Value(x.target));
    } else {
      EXPECT_FALSE(after);
      EXPECT_FALSE(target);
    }
    // When rest is expected but missing, a default Value takes its place in the comparison, so the
    // null pointer is not dereferenced.
    const plat::Value* rest = entry.Find("rest");
    if (x.rest < 0)
      EXPECT_FALSE(rest);
    else
      EXPECT_EQ(rest ? *rest : plat::Value(), plat::Value(x.rest));
    for (const auto& [k, field] : entry.AsObject())
      EXPECT_FALSE(field.IsObject() || field.IsArray()) << k;
  }
}

// gtest builds a new fixture for each test, so each one starts with its own Engine, in place
// before the body first calls AreaAdMgr::Ins().
class HolidayTableLoaded : public testing::Test {
 protected:
  plat::Engine e_;
};

TEST_F(HolidayTableLoaded, LoadsEveryEntryInOrder) {
  AreaAdMgr* mgr = AreaAdMgr::Ins();
  EXPECT_TRUE(AreaAdMgr::LoadedSpecialDays().specialDays.empty());  // nothing before the first load
  mgr->RequestSpecialDay();
  const auto& days = AreaAdMgr::LoadedSpecialDays().specialDays;
  ASSERT_EQ(days.size(), std::size(kTable));
  for (size_t i = 0; i < days.size(); ++i) {
    const Expected& x = kTable[i];
    SCOPED_TRACE(x.date);
    EXPECT_EQ(days[i].date, x.date);
    EXPECT_EQ(days[i].holiday, x.holiday);
    EXPECT_EQ(days[i].name, x.name);
    EXPECT_EQ(days[i].wage, x.wage);
    EXPECT_EQ(days[i].after, x.after);  // absent: false
    // The record cannot show that rest was absent. The row for 2024-09-16 has -1 here and loads as
    // 0.
    EXPECT_EQ(days[i].rest, x.rest < 0 ? 0 : x.rest);
  }
}

TEST_F(HolidayTableLoaded, LookupByCalendarDate) {
  SpecialDayList empty;
  // An empty list answers with a null pointer, the same answer as for a date that is not listed.
  EXPECT_EQ(empty.FindInfo(*CalendarDateTime::Make(2024, 10, 1)), nullptr);

  AreaAdMgr::Ins()->RequestSpecialDay();
  const SpecialDayList& table = AreaAdMgr::LoadedSpecialDays();
  // 2025-01-01 and 2023-10-01 share month and day with listed rows, so the lookup must compare the
  // year as well. Single-digit months and days must still match the zero-padded dates of the
  // records, such as 2024-02-04.
  struct Case {
    int y, m, d;
    const char* name;  // nullptr: no entry
    bool holiday;
  } cases[] = {
      {2024, 2, 4, "春节前补班", false}, {2024, 10, 7, "国庆节", true},
      {2024, 5, 1, "劳动节", true},      {2024, 1, 1, "元旦", true},
      {2025, 1, 1, nullptr, false},      {2023, 10, 1, nullptr, false},
      {2024, 3, 5, nullptr, false},
  };
  for (const Case& c : cases) {
    // The time 15:30 is there to show that only the calendar date decides the match.
    const SpecialDay* found = table.FindInfo(*CalendarDateTime::Make(c.y, c.m, c.d, 15, 30, 0));
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    if (!c.name) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, c.name);
    EXPECT_EQ(found->holiday, c.holiday);
  }
  // This entry has no rest in the JSON. It must still be found, with rest at its default.
  const SpecialDay* mid = table.FindInfo(*CalendarDateTime::Make(2024, 9, 16));
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->rest, 0);
}

TEST_F(HolidayTableLoaded, SecondLoadOnTheSameObjectDoesNothing) {
  AreaAdMgr* mgr = AreaAdMgr::Ins();
  mgr->RequestSpecialDay();
  // The address of the vector's storage identifies this particular load. It is only compared
  // later, never read through, because a later load may release that storage.
  const SpecialDay* first = AreaAdMgr::LoadedSpecialDays().specialDays.data();
  mgr->RequestSpecialDay();
  // CreateInstance must not trigger another load either once the table has been loaded.
  mgr->CreateInstance();
  EXPECT_EQ(AreaAdMgr::LoadedSpecialDays().specialDays.data(), first);  // not replaced

  // Another module object loads again and replaces the shared table with an equal one.
  auto& other = e_.CreateObject("other").Add<AreaAdMgr>();
  // Whether a load has been done is remembered per object, while the table is shared. This object
  // has not loaded yet, so its request goes through even though the table is already filled.
  other.RequestSpecialDay();
  EXPECT_NE(AreaAdMgr::LoadedSpecialDays().specialDays.data(), first);
  EXPECT_EQ(AreaAdMgr::LoadedSpecialDays().specialDays.size(), std::size(kTable));
}

}  // namespace
