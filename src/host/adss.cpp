/*
 * Forwards each game request to the host by method name and runs the stored reward action when the
 * host calls back. A requester sets `rewardCallback`, calls ShowAD_JL or ShowRewardVideoAd, and
 * RVCallBack later runs whatever action is stored at that moment.
 */
#include "host/adss.h"

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "util/game_util.h"

namespace game {

ADSS* ADSS::Ins() {
  return GameUtil::FindOrCreateSingleton<ADSS>();
}

void ADSS::CallHost(const std::string& methodName) {
  plat::host::Call(methodName);
}

void ADSS::RegisterHostSwitch(const std::string& hostMethod, const std::string& objectName,
                              const std::string& callbackMethod, const std::string& value) {
  plat::host::Call(hostMethod, objectName, callbackMethod, value);
}

void ADSS::StartGame() {
  CallHost("StartGame");
}
void ADSS::ShowAD_JL() {
  CallHost("ShowAD_JL");
}
void ADSS::ShowRewardVideoAd() {
  // Both reward requests use the same host method and share the one stored action.
  ShowAD_JL();
}
void ADSS::ShowAD_Panel() {
  CallHost("ShowAD_Panel");
}
void ADSS::CleanPackageData() {
  CallHost("CleanPackageData");
}
void ADSS::GameExit() {
  CallHost("GameExit");
}
void ADSS::ShowCustomAd() {
  // The host's name for this differs from the method's; "ShowCustomAd" is only the name used on
  // the game side.
  CallHost("ShowAD_YS");
}

// Scheduled on the bridge, which outlives the panel that asks for it.
void ADSS::InvokeYS() {
  plat::log::Info("InvokeYS");
  // The string names the operation registered in Describe, so rename both together.
  CallLater("ShowCustomAd", 1);
}

void ADSS::RVCallBack() {
  // A copy: the action may store a new one while it runs.
  if (auto action = rewardCallback) action();
}

void ADSS::Describe(plat::TypeBuilder<ADSS>& t) {
  // Exposes only whether an action is stored, as the function itself has no value to show.
  t.property("rewardCallbackSet",
             [](const ADSS& a) { return static_cast<bool>(a.rewardCallback); });
  t.op(&ADSS::StartGame, "StartGame");
  t.op(&ADSS::ShowAD_JL, "ShowAD_JL");
  t.op(&ADSS::ShowRewardVideoAd, "ShowRewardVideoAd");
  t.op(&ADSS::ShowAD_Panel, "ShowAD_Panel");
  t.op(&ADSS::CleanPackageData, "CleanPackageData");
  t.op(&ADSS::GameExit, "GameExit");
  t.op(&ADSS::ShowCustomAd, "ShowCustomAd");
  t.op(&ADSS::InvokeYS, "InvokeYS");
  // Registered as a host callback, unlike the operations above; the host calls it by this name.
  t.hostCallback(&ADSS::RVCallBack, "RVCallBack");
}

static plat::AutoRegister<ADSS> registered("ADSS");

}  // namespace game
