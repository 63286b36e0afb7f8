// The bridge to the host activity: one operation per host method, the pending reward action, and
// the host's reward callback. The host reaches it by the object name "ADSS".
#pragma once

#include <functional>
#include <string>

#include "platform/core/engine.h"

namespace game {

class ADSS : public plat::Component {
 public:
  // Run by RVCallBack; each reward requester replaces it just before asking for a video. Never
  // cleared, so a repeated callback runs it again.
  std::function<void()> rewardCallback;

  // The first active ADSS of the loaded scenes, or a new persistent "ADSS" object. Searched at
  // every read.
  static ADSS* Ins();

  // A void host method without arguments; failures are dropped.
  static void CallHost(const std::string& methodName);
  // A host switch's registration: the host method gets objectName, callbackMethod and value.
  static void RegisterHostSwitch(const std::string& hostMethod, const std::string& objectName,
                                 const std::string& callbackMethod, const std::string& value);

  void StartGame();
  void ShowAD_JL();
  void ShowRewardVideoAd();
  void ShowAD_Panel();
  void CleanPackageData();
  void GameExit();
  void ShowCustomAd();
  void InvokeYS();
  void RVCallBack();

  static void Describe(plat::TypeBuilder<ADSS>& t);
};

}  // namespace game
