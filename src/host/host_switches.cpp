#include "host/host_switches.h"

#include <tuple>

#include "host/adss.h"
#include "platform/core/clock.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "util/game_util.h"

namespace game {
namespace {

// Hidden for good: nothing shows a hidden switch again until its scene loads anew.
void Hide(plat::Component& c) {
  plat::log::Info("隐藏" + c.object().name());
  c.object().SetActiveFlag(false);
}

void Register(plat::Component& c, const char* hostMethod, const char* callback,
              const std::string& value) {
  ADSS::RegisterHostSwitch(hostMethod, c.object().name(), callback, value);
}

template <class Action>
void AddClickOnce(plat::Component& c, bool& firstEnable, Action action) {
  if (firstEnable) return;
  firstEnable = true;
  if (auto* button = c.object().Get<plat::Button>()) button->onClick.AddListener(action);
}

plat::Text* FirstTextBelow(plat::SceneObject& o) {
  for (plat::SceneObject* child : o.Children()) {
    if (auto* t = child->Get<plat::Text>()) return t;
    if (auto* t = FirstTextBelow(*child)) return t;
  }
  return nullptr;
}

}  // namespace

// ---- EmailManager ---------------------------------------------------------------------------

void EmailManager::OnEnabled() {
  Register(*this, "SetEmail", "setEmail", TestValue);
  // The address is for reading only.
  if (auto* button = object().Get<plat::Button>()) button->SetEnabled(false);
}

void EmailManager::setEmail(std::string value) {
  if (value == "-1") return Hide(*this);
  if (plat::Text* label = EmailNum.get()) label->text = "客服邮箱：" + value + kServiceMailSuffix;
}

void EmailManager::EditorReset() {
  plat::log::Info("邮箱检测器已就绪");
  if (!EmailNum) EmailNum = FirstTextBelow(object());
}

void EmailManager::Describe(plat::TypeBuilder<EmailManager>& t) {
  t.field(&EmailManager::EmailNum, "EmailNum");
  t.field(&EmailManager::TestValue, "TestValue");
  t.op(&EmailManager::setEmail, "setEmail");
  t.op(&EmailManager::EditorReset, "EditorReset");
}

// ---- GameName -------------------------------------------------------------------------------

void GameName::OnEnabled() {
  Register(*this, "SetGameName", "setEmail", TestValue);
}

void GameName::setEmail(std::string value) {
  if (value == "-1") return Hide(*this);
  if (plat::Text* label = EmailNum.get()) label->text = value;
}

void GameName::EditorReset() {
  plat::log::Info("游戏名字修改");
  if (!EmailNum) EmailNum = object().Get<plat::Text>();
}

void GameName::Describe(plat::TypeBuilder<GameName>& t) {
  t.field(&GameName::EmailNum, "EmailNum");
  t.field(&GameName::TestValue, "TestValue");
  t.op(&GameName::setEmail, "setEmail");
  t.op(&GameName::EditorReset, "EditorReset");
}

// ---- Button switches ------------------------------------------------------------------------

void HWZhuXiao::OnEnabled() {
  Register(*this, "SetZhuXiao", "setZhuXiao", TestValue);
  AddClickOnce(*this, FirstEnable, [] { ADSS::Ins()->CleanPackageData(); });
}

void HWZhuXiao::setZhuXiao(std::string value) {
  if (value == "-1") Hide(*this);
}

void HWZhuXiao::EditorReset() {
  plat::log::Info("HWZhuXiao已就绪");
}

void HWZhuXiao::Describe(plat::TypeBuilder<HWZhuXiao>& t) {
  t.field(&HWZhuXiao::TestValue, "TestValue");
  // Own state, not scene data: a preset flag would leave the button without its action.
  t.property("FirstEnable", [](const HWZhuXiao& c) { return c.FirstEnable; });
  t.op(&HWZhuXiao::setZhuXiao, "setZhuXiao");
  t.op(&HWZhuXiao::EditorReset, "EditorReset");
}

void MoreGameManager::OnEnabled() {
  Register(*this, "SetMoreGame", "setMoreGame", TestValue);
  AddClickOnce(*this, FirstEnable, [] { ADSS::CallHost("MoreGame"); });
}

void MoreGameManager::setMoreGame(std::string value) {
  if (value == "-1") Hide(*this);
}

void MoreGameManager::EditorReset() {
  plat::log::Info("更多精彩检测器已就绪");
}

void MoreGameManager::Describe(plat::TypeBuilder<MoreGameManager>& t) {
  t.field(&MoreGameManager::TestValue, "TestValue");
  t.property("FirstEnable", [](const MoreGameManager& c) { return c.FirstEnable; });
  t.op(&MoreGameManager::setMoreGame, "setMoreGame");
  t.op(&MoreGameManager::EditorReset, "EditorReset");
}

void PolicyManager::OnEnabled() {
  Register(*this, "SetPolicy", "setPolicy", TestValue);
  AddClickOnce(*this, FirstEnable, [] { ADSS::CallHost("Policy"); });
}

void PolicyManager::setPolicy(std::string value) {
  if (value == "-1") Hide(*this);
}

void PolicyManager::EditorReset() {
  plat::log::Info("隐私政策检测器已就绪");
}

void PolicyManager::Describe(plat::TypeBuilder<PolicyManager>& t) {
  t.field(&PolicyManager::TestValue, "TestValue");
  t.property("FirstEnable", [](const PolicyManager& c) { return c.FirstEnable; });
  t.op(&PolicyManager::setPolicy, "setPolicy");
  t.op(&PolicyManager::EditorReset, "EditorReset");
}

// ---- Host-fired events ----------------------------------------------------------------------

int32_t EventByAndMgr::curIndex = 0;

EventByAndMgr* EventByAndMgr::Ins() {
  return GameUtil::FindOrCreateSingleton<EventByAndMgr>();
}

void EventByAndMgr::OnEnabled() {
  Refresh();
}

void EventByAndMgr::Refresh() {
  plat::log::Info(TypeName() + "刷新");
  Register(*this, "SetUnityEvent", "unitySetUnityEvent", TestValue);
  FirstEnable = true;
}

void EventByAndMgr::unitySetUnityEvent(std::string value) {
  plat::log::Info(value);
  if (value != "-1") return;
  // Handles: an event's actions may destroy or deactivate other events.
  std::vector<plat::Ref<EventByAnd>> events;
  for (EventByAnd* e : plat::engine().FindAll<EventByAnd>()) events.emplace_back(e);
  for (const auto& ref : events)
    if (EventByAnd* e = ref.get()) e->UEInveke();
}

void EventByAndMgr::EditorReset() {
  plat::log::Info(TypeName() + "已就绪");
}

void EventByAndMgr::Describe(plat::TypeBuilder<EventByAndMgr>& t) {
  t.field(&EventByAndMgr::TestValue, "TestValue");
  t.property("FirstEnable", [](const EventByAndMgr& c) { return c.FirstEnable; });
  t.property("curIndex", [](const EventByAndMgr&) { return curIndex; });
  t.op(&EventByAndMgr::Refresh, "Refresh");
  t.op(&EventByAndMgr::unitySetUnityEvent, "unitySetUnityEvent");
  t.op(&EventByAndMgr::EditorReset, "EditorReset");
}

void EventByAnd::OnEnabled() {
  if (EventByAndMgr* mgr = EventByAndMgr::Ins()) mgr->Refresh();
}

void EventByAnd::UEInveke() {
  plat::Ref<EventByAnd> self(this);
  ue.Fire();
  if (EventByAnd* alive = self.get(); alive && alive->isClose) alive->object().SetActiveFlag(false);
}

// Calendar values compared as they stand on the device, with no zone conversion.
bool EventByAnd::canShowAd() {
  plat::clock::DateTime now = plat::clock::NowLocal();
  return std::tie(now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond) >
         std::make_tuple(2024, 10, 25, 18, 0, 0, 0);
}

void EventByAnd::Describe(plat::TypeBuilder<EventByAnd>& t) {
  t.field(&EventByAnd::ue, "ue");
  t.field(&EventByAnd::isClose, "isClose");
  t.op(&EventByAnd::UEInveke, "UEInveke");
  t.op(&EventByAnd::canShowAd, "canShowAd");
}

static plat::AutoRegister<EmailManager> r1("EmailManager");
static plat::AutoRegister<GameName> r2("GameName");
static plat::AutoRegister<HWZhuXiao> r3("HWZhuXiao");
static plat::AutoRegister<MoreGameManager> r4("MoreGameManager");
static plat::AutoRegister<PolicyManager> r5("PolicyManager");
static plat::AutoRegister<EventByAndMgr> r6("EventByAndMgr");
static plat::AutoRegister<EventByAnd> r7("EventByAnd");

static const bool callbacksRegistered = [] {
  for (const char* m : {"setEmail", "setZhuXiao", "setMoreGame", "setPolicy", "unitySetUnityEvent"})
    plat::host::RegisterCallback(m);
  return true;
}();

}  // namespace game
