/*
 * Registers each switch with the host when it is enabled, then turns the host's one-string answer
 * into a hidden object, a new label text or a round of fired events. What differs between the
 * classes sits in constant tables, and the three host_switch functions take a null entry as a step
 * to leave out. Registration has to come first, as it gives the host the object name and callback
 * to answer with. An EventByAnd that becomes enabled makes the manager register again, and the
 * manager's "-1" answer then runs the events.
 */
#include "host/host_switches.h"

#include <tuple>

#include "host/adss.h"
#include "platform/core/clock.h"
#include "platform/log/log.h"
#include "util/game_util.h"

namespace game {
namespace {

// Hidden for good: nothing shows a hidden switch again until its scene loads anew.
void Hide(plat::Component& c) {
  plat::log::Info("隐藏" + c.object().name());
  c.object().SetActiveFlag(false);
}

// Depth first: a child's own Text wins over those in its subtree, and a whole subtree is searched
// before the next sibling. The object itself is not looked at.
plat::Text* FirstTextBelow(plat::SceneObject& o) {
  for (plat::SceneObject* child : o.Children()) {
    if (auto* t = child->Get<plat::Text>()) return t;
    if (auto* t = FirstTextBelow(*child)) return t;
  }
  return nullptr;
}

plat::Text* OwnText(plat::SceneObject& o) {
  return o.Get<plat::Text>();
}

void FireEvents(plat::Component&) {
  // Handles: an event's actions may destroy or deactivate other events.
  std::vector<plat::Ref<EventByAnd>> events;
  // The list is complete before the first event fires, so an event that an action activates on the
  // way is not fired by this loop.
  for (EventByAnd* e : plat::engine().FindAll<EventByAnd>()) events.emplace_back(e);
  for (const auto& ref : events)
    if (EventByAnd* e = ref.get()) e->UEInveke();
}

}  // namespace

const HostSwitchKind EmailManager::kKind{
    .hostMethod = "SetEmail",
    .callback = "setEmail",
    .editorLine = "邮箱检测器已就绪",
    .editorLabel = FirstTextBelow,
    .labelText =
        [](const std::string& v) {
          return plat::ui::BoundedLabel("客服邮箱：", v, kServiceMailSuffix);
        },
    .disablesButton = true,
};

// Its callback shares EmailManager's name: the host calls "setEmail" on either.
const HostSwitchKind GameName::kKind{
    .hostMethod = "SetGameName",
    .callback = "setEmail",
    .editorLine = "游戏名字修改",
    .editorLabel = OwnText,
    .labelText = [](const std::string& v) { return plat::ui::BoundedLabel({}, v); },
};

const HostSwitchKind HWZhuXiao::kKind{
    .hostMethod = "SetZhuXiao",
    .callback = "setZhuXiao",
    .editorLine = "HWZhuXiao已就绪",
    .clickAction = [] { ADSS::Ins()->CleanPackageData(); },
};

const HostSwitchKind MoreGameManager::kKind{
    .hostMethod = "SetMoreGame",
    .callback = "setMoreGame",
    .editorLine = "更多精彩检测器已就绪",
    .clickAction = [] { ADSS::CallHost("MoreGame"); },
};

const HostSwitchKind PolicyManager::kKind{
    .hostMethod = "SetPolicy",
    .callback = "setPolicy",
    .editorLine = "隐私政策检测器已就绪",
    .clickAction = [] { ADSS::CallHost("Policy"); },
};

// With onOff set, "-1" does not hide the manager's object, so it stays active and can be answered
// again.
const HostSwitchKind EventByAndMgr::kKind{
    .hostMethod = "SetUnityEvent",
    .callback = "unitySetUnityEvent",
    .editorLine = nullptr,
    .logsRefresh = true,
    .logsAnswer = true,
    .onOff = FireEvents,
};

namespace host_switch {

void Enable(plat::Component& self, const HostSwitchKind& kind, const std::string& testValue,
            bool* firstEnable) {
  if (kind.logsRefresh) plat::log::Info(self.TypeName() + "刷新");
  ADSS::RegisterHostSwitch(kind.hostMethod, self.object().name(), kind.callback, testValue);
  if (kind.disablesButton)
    if (auto* button = self.object().Get<plat::Button>()) button->SetEnabled(false);
  // Past this point the work is done once per component, because a second listener would run the
  // click action twice per tap: three enables give three registrations but one listener. Kinds
  // without a FirstEnable field pass null and leave here.
  if (!firstEnable || *firstEnable) return;
  *firstEnable = true;
  if (kind.clickAction)
    if (auto* button = self.object().Get<plat::Button>())
      button->onClick.AddListener(kind.clickAction);
}

void Answer(plat::Component& self, const HostSwitchKind& kind, plat::Text* label,
            const std::string& value) {
  if (kind.logsAnswer) plat::log::Info(value);
  // Compared as text, so "-1.0" would go on as label text. The label keeps its old text when the
  // switch is turned off.
  if (value == "-1") return kind.onOff ? kind.onOff(self) : Hide(self);
  if (kind.labelText && label) label->text = kind.labelText(value);
}

void EditorReset(plat::Component& self, const HostSwitchKind& kind, plat::Ref<plat::Text>* label) {
  plat::log::Info(kind.editorLine ? std::string(kind.editorLine) : self.TypeName() + "已就绪");
  if (label && !*label && kind.editorLabel) *label = kind.editorLabel(self.object());
}

}  // namespace host_switch

// ---- Host-fired events ----------------------------------------------------------------------

int32_t EventByAndMgr::curIndex = 0;

EventByAndMgr* EventByAndMgr::Ins() {
  return GameUtil::FindOrCreateSingleton<EventByAndMgr>();
}

void EventByAndMgr::Describe(plat::TypeBuilder<EventByAndMgr>& t) {
  DescribeSwitch(t);
  t.property("curIndex", [](const EventByAndMgr&) { return curIndex; });
  t.op(&EventByAndMgr::Refresh, "Refresh");
}

void EventByAnd::OnEnabled() {
  if (EventByAndMgr* mgr = EventByAndMgr::Ins()) mgr->Refresh();
}

void EventByAnd::UEInveke() {
  // Taken before firing, because an action may destroy this event; reading isClose through `this`
  // would then touch freed memory.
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

// Kept below the tables: objects in one source file are initialised in order, so a Describe that
// runs during registration finds its kind's callback name already set.
static plat::AutoRegister<EmailManager> r1("EmailManager");
static plat::AutoRegister<GameName> r2("GameName");
static plat::AutoRegister<HWZhuXiao> r3("HWZhuXiao");
static plat::AutoRegister<MoreGameManager> r4("MoreGameManager");
static plat::AutoRegister<PolicyManager> r5("PolicyManager");
static plat::AutoRegister<EventByAndMgr> r6("EventByAndMgr");
static plat::AutoRegister<EventByAnd> r7("EventByAnd");

}  // namespace game
