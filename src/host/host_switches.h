// Host switches: UI elements whose visibility, text or action the host decides at run time. Each
// registers with the host whenever it is enabled (host method, its object's name, its callback,
// TestValue); the host answers by calling the callback on that object. "-1" hides a display switch
// and fires the event manager. A switch's object name is its address on the host side, so it must
// be unique among active objects.
#pragma once

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace game {

// The fixed mail domain appended to the customer-service address the host sends.
inline constexpr const char* kServiceMailSuffix = "@qq.com";

class EmailManager : public plat::Component {
 public:
  plat::Ref<plat::Text> EmailNum;
  std::string TestValue = "-1";

  void OnEnabled() override;
  void setEmail(std::string value);
  void EditorReset();  // the scene tool's reset of a newly attached switch
  static void Describe(plat::TypeBuilder<EmailManager>& t);
};

class GameName : public plat::Component {
 public:
  plat::Ref<plat::Text> EmailNum;
  std::string TestValue = "-1";

  void OnEnabled() override;
  void setEmail(std::string value);
  void EditorReset();
  static void Describe(plat::TypeBuilder<GameName>& t);
};

// The three button switches: register at every enable, add their click action once.
class HWZhuXiao : public plat::Component {
 public:
  std::string TestValue = "-1";
  bool FirstEnable = false;

  void OnEnabled() override;
  void setZhuXiao(std::string value);
  void EditorReset();
  static void Describe(plat::TypeBuilder<HWZhuXiao>& t);
};

class MoreGameManager : public plat::Component {
 public:
  std::string TestValue = "-1";
  bool FirstEnable = false;

  void OnEnabled() override;
  void setMoreGame(std::string value);
  void EditorReset();
  static void Describe(plat::TypeBuilder<MoreGameManager>& t);
};

class PolicyManager : public plat::Component {
 public:
  std::string TestValue = "-1";
  bool FirstEnable = false;

  void OnEnabled() override;
  void setPolicy(std::string value);
  void EditorReset();
  static void Describe(plat::TypeBuilder<PolicyManager>& t);
};

class EventByAndMgr : public plat::Component {
 public:
  std::string TestValue = "-1";
  static int32_t curIndex;
  bool FirstEnable = false;

  static EventByAndMgr* Ins();
  void OnEnabled() override;
  // The enable routine: also run by every EventByAnd that is enabled.
  void Refresh();
  void unitySetUnityEvent(std::string value);
  void EditorReset();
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
