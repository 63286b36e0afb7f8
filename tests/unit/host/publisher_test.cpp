// Scene helpers and the publisher singletons, checked on hand-built object trees.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/ad_buttons.h"
#include "host/adss.h"
#include "host/host_switches.h"
#include "platform/core/assets.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/host/host.h"
#include "platform/ui/widgets.h"
#include "util/game_util.h"

using game::GameUtil;

namespace {

// Each test gets an engine of its own, so objects made in one test are gone in the next. The
// device clock and the asset root are set without going through the engine.
class Publisher : public ::testing::Test {
 protected:
  // The button and text types must be known before a test adds one or loads a scene that uses one.
  // This runs before every test, so the registration is repeated within one process.
  void SetUp() override { plat::ui::RegisterTypes(); }
  plat::Engine e;
};

}  // namespace

TEST_F(Publisher, FindDeepTestsDirectChildrenBeforeDescending) {
  // root: A (child X), B named X -> B.
  auto& root = e.CreateObject("root");
  auto& a = e.CreateObject("A", &root);
  auto& deepX = e.CreateObject("X", &a);
  auto& b = e.CreateObject("X", &root);
  // A comes before the second X in child order, so a plain depth-first walk would return deepX.
  // The direct child wins because all children are tested before the search enters A.
  EXPECT_EQ(GameUtil::FindDeep(&root, "X"), &b);
  EXPECT_EQ(GameUtil::FindDeep(&a, "X"), &deepX);
  // The root itself is never tested.
  EXPECT_EQ(GameUtil::FindDeep(&root, "root"), nullptr);
  // A null root gives null, so one lookup can be passed straight into another, as the menu test
  // below does, and a missing object shows up as a failed expectation.
  EXPECT_EQ(GameUtil::FindDeep(nullptr, "X"), nullptr);
}

TEST_F(Publisher, FindDeepSearchesEarlierSubtreesCompletely) {
  // root: P (Q (R)), S (Y): the only match Y is under the second child, found after P's subtree.
  auto& root = e.CreateObject("root");
  auto& p = e.CreateObject("P", &root);
  auto& q = e.CreateObject("Q", &p);
  e.CreateObject("R", &q);
  auto& s = e.CreateObject("S", &root);
  auto& y = e.CreateObject("Y", &s);
  EXPECT_EQ(GameUtil::FindDeep(&root, "Y"), &y);
  // R is Q's only child, two levels below P, so this also checks that the search goes on past the
  // second level.
  EXPECT_EQ(GameUtil::FindDeep(&root, "R"), q.Child(0));
  EXPECT_EQ(GameUtil::FindDeep(&root, "Z"), nullptr);
}

TEST_F(Publisher, TypedFindDeep) {
  auto& root = e.CreateObject("root");
  auto& tap = e.CreateObject("点击", &e.CreateObject("Panel", &root));
  auto& button = tap.Add<plat::Button>();
  // The typed form returns the component on the named object. It gives null both when that object
  // lacks the type and when no object has the name.
  EXPECT_EQ(GameUtil::FindDeep<plat::Button>(&root, "点击"), &button);
  EXPECT_EQ(GameUtil::FindDeep<plat::Text>(&root, "点击"), nullptr);
  EXPECT_EQ(GameUtil::FindDeep<plat::Button>(&root, "missing"), nullptr);
}

TEST_F(Publisher, SingletonOnInactiveObjectIsNotFound) {
  auto& hidden = e.CreateObject("hidden");
  hidden.SetActiveFlag(false);
  auto& placed = hidden.Add<game::ADSS>();
  // The lookup passes over the bridge on the inactive object, so it creates one on a persistent
  // object named ADSS.
  game::ADSS* got = game::ADSS::Ins();
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got, &placed);
  EXPECT_EQ(got->object().name(), "ADSS");
  EXPECT_TRUE(e.IsPersistent(got->object()));
  EXPECT_FALSE(e.IsPersistent(hidden));
  // Searched again, the created one is found.
  EXPECT_EQ(game::ADSS::Ins(), got);
  // With true the count includes inactive objects: the hidden bridge and the created one. A third
  // would mean that the second Ins call had created another.
  EXPECT_EQ(e.FindAll<game::ADSS>(true).size(), 2u);
}

TEST_F(Publisher, SceneBridgeUntilItsSceneUnloads) {
  std::string error;
  ASSERT_TRUE(e.UseBuildList(TOYHUNT_FIXTURE_DIR "/host/unit_build.json", error)) << error;
  ASSERT_TRUE(e.LoadSceneAtOnce("bridge"));
  game::ADSS* placed = game::ADSS::Ins();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->object().name(), "Bridge");
  // Being returned by Ins does not make a scene's own bridge persistent, so it goes away with its
  // scene.
  EXPECT_FALSE(e.IsPersistent(placed->object()));

  ASSERT_TRUE(e.LoadSceneAtOnce("empty"));
  // The first bridge went with its scene, so the old pointer must not be used from here on and a
  // new bridge is created.
  game::ADSS* created = game::ADSS::Ins();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->object().name(), "ADSS");
  EXPECT_TRUE(e.IsPersistent(created->object()));
  ASSERT_TRUE(e.LoadSceneAtOnce("bridge"));
  // The persistent bridge comes first in engine order now.
  EXPECT_EQ(game::ADSS::Ins(), created);
}

TEST_F(Publisher, EmailLabelButtonTakesNoClicks) {
  auto& o = e.CreateObject("Mail");
  auto& button = o.Add<plat::Button>();
  o.Add<game::EmailManager>();
  // No frame has run, so the button is already off when adding the manager returns, not only after
  // a first run. The button has to be added before the manager for this.
  EXPECT_FALSE(button.enabled());
  EXPECT_FALSE(button.TakesClicks());
}

TEST_F(Publisher, EditorResetFillsEmptyLabels) {
  auto& mail = e.CreateObject("Mail");
  auto& deep = e.CreateObject("Inner", &e.CreateObject("Frame", &mail)).Add<plat::Text>();
  auto& manager = mail.Add<game::EmailManager>();
  manager.EditorReset();
  // The text sits two levels below the manager, so the reset looks through the whole subtree. The
  // second half covers a text on the component's own object.
  EXPECT_EQ(manager.EmailNum.get(), &deep);

  auto& title = e.CreateObject("Title");
  auto& own = title.Add<plat::Text>();
  auto& name = title.Add<game::GameName>();
  name.EditorReset();
  EXPECT_EQ(name.EmailNum.get(), &own);
}

// The cut-off is 18:00:00 on 25 October 2024 in device time and is itself excluded: that exact
// moment gives false, one millisecond later gives true.
TEST_F(Publisher, CanShowAdAfterTheCutOffOnTheDeviceClock) {
  plat::clock::SetZone("UTC+8");
  struct Case {
    const char* time;
    bool expected;
  } cases[] = {
      {"2024-10-25T18:00:00+08:00", false},
      {"2024-10-25T18:00:01+08:00", true},
      {"2024-10-25T17:59:59+08:00", false},
      {"2024-10-25T18:00:00.001+08:00", true},
      // The device zone (UTC+8) decides: 18:00:01 in UTC+9 is 17:00:01 on the device.
      {"2024-10-25T18:00:01+09:00", false},
      {"2025-01-01T00:00:00+08:00", true},
  };
  // One component serves all cases, so the answer has to follow the clock at each call and cannot
  // be kept from an earlier one.
  auto& ev = e.CreateObject("Ev").Add<game::EventByAnd>();
  for (const Case& c : cases) {
    int64_t ms;
    ASSERT_TRUE(plat::clock::ParseIso8601(c.time, ms));
    plat::clock::SetNowUtcMs(ms);
    EXPECT_EQ(ev.canShowAd(), c.expected) << c.time;
  }
  // The clock outlives this test's engine, so the zone and the real time are put back for the
  // tests that follow.
  plat::clock::SetZone("UTC");
  plat::clock::ResetToSystemTime();
}

TEST_F(Publisher, RewardActionStoredUntilReplaced) {
  int first = 0, second = 0;
  game::ADSS* bridge = game::ADSS::Ins();
  // A reward call with no stored action must simply return.
  bridge->RVCallBack();  // nothing stored yet
  bridge->rewardCallback = [&] { ++first; };
  // Ins returns the same bridge, so this assignment replaces the first action. Running an action
  // does not clear it, hence two calls count second up to 2 and leave first at 0.
  game::ADSS::Ins()->rewardCallback = [&] { ++second; };
  bridge->RVCallBack();
  bridge->RVCallBack();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
}

// Scene data sets exactly the fields that are designer data; a component's own state (the switches'
// "listener added" flags, the prompt's fixed drain rate, lists filled at the first run) is
// read-only.
TEST_F(Publisher, SceneDataSetsOnlyDesignerFields) {
  // The sets are compared whole, so a field that becomes settable by mistake fails just like one
  // that stops being settable. A new designer field has to be added here too.
  struct Case {
    const char* type;
    std::set<std::string> settable;
  } cases[] = {
      {"ADSS", {}},
      {"EmailManager", {"EmailNum", "TestValue"}},
      {"GameName", {"EmailNum", "TestValue"}},
      {"HWZhuXiao", {"TestValue"}},
      {"MoreGameManager", {"TestValue"}},
      {"PolicyManager", {"TestValue"}},
      {"EventByAndMgr", {"TestValue"}},
      {"EventByAnd", {"ue", "isClose"}},
      {"ShowAD", {"isEnableShow", "isAddTodesk", "playGo"}},
      {"ShowJlVideo", {"objs", "unClockNum", "VideoImg"}},
      {"VideoBtn", {}},
      {"showYSAd", {}},
      {"AddToDesk", {}},
      {"Splansh2024", {}},
      {"VivoStart", {"m_index"}},
      {"MainCanvas", {}},
      {"VivoXiaZaiDianJi",
       {"m_slider", "canAddCount", "videoCount", "targetCount", "closeVideoEv"}},
      {"BtnPoint", {"isOnPress", "WasPressedThisFrame"}},
  };
  for (const Case& c : cases) {
    const plat::TypeInfo* info = plat::TypeRegistry::Global().Find(c.type);
    ASSERT_NE(info, nullptr) << c.type;
    std::set<std::string> settable;
    for (const plat::FieldInfo& f : info->fields)
      if (f.read) settable.insert(f.name);
    EXPECT_EQ(settable, c.settable) << c.type;
  }
  // Still readable for dumps and the driver.
  EXPECT_NE(plat::TypeRegistry::Global().Find("HWZhuXiao")->FindField("FirstEnable"), nullptr);
}

TEST_F(Publisher, HostCallbacksAreRegistered) {
  for (const char* m :
       {"RVCallBack", "setEmail", "setZhuXiao", "setMoreGame", "setPolicy", "unitySetUnityEvent"})
    EXPECT_TRUE(plat::host::IsCallback(m)) << m;
  // Names are case-sensitive: setEmail comes in from the host, while SetEmail is a call the game
  // makes to the host, as the menu test shows.
  EXPECT_FALSE(plat::host::IsCallback("SetEmail"));
  EXPECT_FALSE(plat::host::IsCallback("EditorReset")) << "an operation is not a host callback";
}

TEST_F(Publisher, MenuServicesTemplateBuildsTheMenuElements) {
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  // The recording backend writes each host call to the journal under "host", where the checks
  // below read it.
  e.AddSystem(std::make_unique<plat::host::HostSystem>(plat::host::MakeBackend("record")));
  std::string error;
  ASSERT_TRUE(e.UseBuildList(TOYHUNT_FIXTURE_DIR "/host/assets_build.json", error)) << error;
  ASSERT_TRUE(e.LoadSceneAtOnce("services"));
  auto* holder = e.FindFirst<game::ShowJlVideo>();
  ASSERT_NE(holder, nullptr);
  plat::SceneObject* menu = e.CopyTemplate(holder->VideoImg, {}, {}, nullptr);
  ASSERT_NE(menu, nullptr);
  // The components need frames for their first runs before the menu's state and host calls are
  // checked.
  for (int i = 0; i < 3; ++i) e.RunFrame(1.0 / 60);

  auto* modes = GameUtil::FindDeep<game::ShowJlVideo>(menu, "模式选择");
  ASSERT_NE(modes, nullptr);
  ASSERT_EQ(modes->objs.size(), 6u);
  for (const char* name : {"按钮_挑战关卡", "按钮_双人模式", "按钮_沙盒后院", "按钮_沙盒前院",
                           "按钮_关卡_病毒式扩散", "按钮_关卡_蘑菇派对"})
    EXPECT_NE(GameUtil::FindDeep(menu, name), nullptr) << name;
  EXPECT_NE(GameUtil::FindDeep(GameUtil::FindDeep(menu, "按钮_沙盒后院"), "VideoBadge"), nullptr);
  EXPECT_NE(GameUtil::FindDeep<game::VideoBtn>(menu, "VideoButton"), nullptr);
  // The download prompt hid itself; its tap button is where AddCount looks for it.
  plat::SceneObject* prompt = GameUtil::FindDeep(menu, "下载提示");
  ASSERT_NE(prompt, nullptr);
  EXPECT_FALSE(prompt->activeFlag());
  // The prompt is inactive by now, so this also shows that FindDeep enters inactive objects.
  EXPECT_NE(GameUtil::FindDeep<plat::Button>(prompt, "点击"), nullptr);

  auto hostCalls = [] {
    std::string all;
    for (const auto& entry : plat::journal::Entries("host"))
      all += entry.substr(0, entry.find('\x1f')) + " ";
    return all;
  };
  EXPECT_NE(hostCalls().find("SetUnityEvent"), std::string::npos);
  // The settings panel has not been opened yet, so its switches must not have registered.
  EXPECT_EQ(hostCalls().find("SetEmail"), std::string::npos);
  // Opening the settings panel registers its five switches.
  GameUtil::FindDeep(menu, "设置面板")->SetActiveFlag(true);
  // No frame runs after the activation, so the switches register while the panel is being switched
  // on.
  for (const char* m : {"SetEmail", "SetGameName", "SetZhuXiao", "SetMoreGame", "SetPolicy"})
    EXPECT_NE(hostCalls().find(m), std::string::npos) << m;
}

namespace {

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. For example 名
// takes three bytes, of which only the first is counted.
size_t Chars(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// A host text far longer than any name keeps a bounded label: its own prefix and suffix, the value
// cut at a character boundary with an ellipsis. Ordinary values pass whole.
TEST_F(Publisher, LabelsFromTheHostAreBounded) {
  auto& mailObject = e.CreateObject("Mail");
  auto& mailText = e.CreateObject("Label", &mailObject).Add<plat::Text>();
  auto& mail = mailObject.Add<game::EmailManager>();
  mail.EmailNum = &mailText;
  auto& titleObject = e.CreateObject("Title");
  auto& titleText = titleObject.Add<plat::Text>();
  auto& title = titleObject.Add<game::GameName>();
  title.EmailNum = &titleText;
  const std::string prefix = "客服邮箱：", suffix = game::kServiceMailSuffix;
  // Ordinary values pass whole; a longer one keeps the label's own prefix and suffix and is cut
  // at a character boundary with an ellipsis, 4000 characters in all.
  auto expectLabel = [](const std::string& shown, const std::string& before,
                        const std::string& value, const std::string& after) {
    // The limit covers the whole label. 4000 letters fit the title, which adds nothing, but not
    // the mail label, whose prefix alone has 5 characters.
    if (Chars(before) + Chars(value) + Chars(after) <= 4000) {
      EXPECT_EQ(shown, before + value + after);
      return;
    }
    // A cut label fills the limit exactly, ellipsis included: the title for 4001 letters shows
    // 3999 of them and the ellipsis.
    EXPECT_EQ(Chars(shown), 4000u);
    // Thirty bytes are ten whole characters of the Chinese value, so the compared piece does not
    // end inside a character.
    EXPECT_TRUE(shown.starts_with(before + value.substr(0, 30)));
    EXPECT_TRUE(shown.ends_with("…" + after));
  };
  std::string chinese;
  // This makes 5000 characters in 15000 bytes, so a limit counted in bytes would give a different
  // label from one counted in characters.
  for (int i = 0; i < 5000; ++i) chinese += "名";
  const std::string values[] = {"12345",
                                "玩具猎人",
                                std::string(3993, 'a'),
                                std::string(4000, 'a'),
                                std::string(4001, 'a'),
                                std::string(100000, 'x'),
                                chinese};
  for (const std::string& value : values) {
    // Only the first 12 bytes go into the trace, which keeps the huge values out of a failure
    // message; that is four whole Chinese characters.
    SCOPED_TRACE(value.substr(0, 12) + " (" + std::to_string(value.size()) + " bytes)");
    title.Answer(value);
    mail.Answer(value);
    expectLabel(titleText.text, "", value, "");
    expectLabel(mailText.text, prefix, value, suffix);
  }
}
