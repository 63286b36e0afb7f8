// Host switches: UI elements whose visibility, text or action the host decides at run time. Each
// registers with the host whenever it is enabled (host method, its object's name, its callback,
// TestValue); the host answers by calling the callback on that object. "-1" hides a display switch
// and fires the event manager. A switch's object name is its address on the host side, so it must
// be unique among active objects.
//
// Every switch runs the one implementation in HostSwitch; a class only names its kind (the table
// in host_switches.cpp) and its own fields.
#pragma once

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace game {

// The fixed mail domain appended to the customer-service address the host sends.
inline constexpr const char* kServiceMailSuffix = "@qq.com";

// What sets one switch class apart; everything else is shared.
struct HostSwitchKind {
  const char* hostMethod;  // the registration call
  const char* callback;    // the operation the host calls back with one string
  const char* editorLine;  // logged by the editor's reset; null: the class name + "已就绪"
  // The label an empty EmailNum takes at the editor's reset; null: none.
  plat::Text* (*editorLabel)(plat::SceneObject& own) = nullptr;
  // The label's text for an answer other than "-1"; null: such an answer changes nothing.
  std::string (*labelText)(const std::string& value) = nullptr;
  // Added to the object's button once, at the first enable; null: none.
  void (*clickAction)() = nullptr;
  bool disablesButton = false;  // at every enable: the label is for reading only
  bool logsRefresh = false;     // the class name + "刷新" before each registration
  bool logsAnswer = false;      // every answer is logged first
  // What "-1" does; null: hide the switch for good.
  void (*onOff)(plat::Component& self) = nullptr;
};

namespace host_switch {
void Enable(plat::Component& self, const HostSwitchKind& kind, const std::string& testValue,
            bool* firstEnable);
void Answer(plat::Component& self, const HostSwitchKind& kind, plat::Text* label,
            const std::string& value);
void EditorReset(plat::Component& self, const HostSwitchKind& kind, plat::Ref<plat::Text>* label);
}  // namespace host_switch

// D supplies `static const HostSwitchKind kKind`, and `EmailNum` (label switches) or
// `FirstEnable` (switches that remember their first enable) as it has them.
template <class D>
class HostSwitch : public plat::Component {
 public:
  std::string TestValue = "-1";

  void OnEnabled() override { Refresh(); }
  // The enable routine: register, then the class's own enable steps.
  void Refresh() { host_switch::Enable(*this, D::kKind, TestValue, FirstEnableFlag()); }
  // The host's answer; declared under the kind's callback name.
  void Answer(std::string value) { host_switch::Answer(*this, D::kKind, Label(), value); }
  void EditorReset() { host_switch::EditorReset(*this, D::kKind, LabelSlot()); }

 protected:
  static void DescribeSwitch(plat::TypeBuilder<D>& t) {
    if constexpr (requires(D & d) { d.EmailNum; }) t.field(&D::EmailNum, "EmailNum");
    t.field(&D::TestValue, "TestValue");
    // Own state, not scene data: a preset flag would leave a button without its action.
    if constexpr (requires(D & d) { d.FirstEnable; })
      t.property("FirstEnable", [](const D& c) { return c.FirstEnable; });
    t.hostCallback(&D::Answer, D::kKind.callback);
    t.op(&D::EditorReset, "EditorReset");
  }

 private:
  D& Self() { return static_cast<D&>(*this); }
  bool* FirstEnableFlag() {
    if constexpr (requires(D & d) { d.FirstEnable; }) return &Self().FirstEnable;
    return nullptr;
  }
  plat::Ref<plat::Text>* LabelSlot() {
    if constexpr (requires(D & d) { d.EmailNum; }) return &Self().EmailNum;
    return nullptr;
  }
  plat::Text* Label() {
    plat::Ref<plat::Text>* slot = LabelSlot();
    return slot ? slot->get() : nullptr;
  }
};

class EmailManager : public HostSwitch<EmailManager> {
 public:
  plat::Ref<plat::Text> EmailNum;
  static const HostSwitchKind kKind;
  static void Describe(plat::TypeBuilder<EmailManager>& t) { DescribeSwitch(t); }
};

class GameName : public HostSwitch<GameName> {
 public:
  plat::Ref<plat::Text> EmailNum;
  static const HostSwitchKind kKind;
  static void Describe(plat::TypeBuilder<GameName>& t) { DescribeSwitch(t); }
};

// The three button switches: register at every enable, add their click action once.
class HWZhuXiao : public HostSwitch<HWZhuXiao> {
 public:
  bool FirstEnable = false;
  static const HostSwitchKind kKind;
  static void Describe(plat::TypeBuilder<HWZhuXiao>& t) { DescribeSwitch(t); }
};

class MoreGameManager : public HostSwitch<MoreGameManager> {
 public:
  bool FirstEnable = false;
  static const HostSwitchKind kKind;
  static void Describe(plat::TypeBuilder<MoreGameManager>& t) { DescribeSwitch(t); }
};

class PolicyManager : public HostSwitch<PolicyManager> {
 public:
  bool FirstEnable = false;
  static const HostSwitchKind kKind;
  static void Describe(plat::TypeBuilder<PolicyManager>& t) { DescribeSwitch(t); }
};

// Registers for host-fired events; "-1" fires every active EventByAnd.
class EventByAndMgr : public HostSwitch<EventByAndMgr> {
 public:
  static int32_t curIndex;
  bool FirstEnable = false;  // set at the first enable; nothing else reads it
  static const HostSwitchKind kKind;

  static EventByAndMgr* Ins();
  static void Describe(plat::TypeBuilder<EventByAndMgr>& t);
};

class EventByAnd : public plat::Component {
 public:
  plat::UiEvent ue;
  bool isClose = false;

  void OnEnabled() override;
  void UEInveke();
  bool canShowAd();
  static void Describe(plat::TypeBuilder<EventByAnd>& t);
};

}  // namespace game
