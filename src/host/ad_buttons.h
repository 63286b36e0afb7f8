// Menu and panel buttons wired to the host bridge: advert and service handlers, the game-mode
// buttons that unlock with a reward video, the "watch a video to unlock" badge, and two markers.
// Unlock state lives in the store under the button's (or the unlocked item's) object name.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace game {

class ShowAD : public plat::Component {
 public:
  bool isEnableShow = false;
  bool isAddTodesk = false;
  plat::ObjectRef playGo;

  void OnEnabled() override;

  void ShowCustomAd();
  void ShowYS();
  void ShowBaoXiang();
  void StartGame();
  void CleanPackageData();
  void Show_JL();
  void 首页();
  void AddToDesk();

  static void Describe(plat::TypeBuilder<ShowAD>& t);

 private:
  void GoToLoading();
};

class ShowJlVideo : public plat::Component {
 public:
  std::vector<plat::Ref<plat::Button>> objs;
  int32_t unClockNum = 0;
  plat::TemplateRef VideoImg;

  void OnCreated() override;
  void OnFirstRun() override;
  static void Describe(plat::TypeBuilder<ShowJlVideo>& t);

 private:
  void OnModeButtonClick();
  static void OpenMode(const std::string& name);
  // Why the scene cannot use this holder (a button named like another stored key); empty: it can.
  std::string CheckUnlockNames() const;
};

class VideoBtn : public plat::Component {
 public:
  void OnFirstRun() override;
  static void Describe(plat::TypeBuilder<VideoBtn>& t);

 private:
  void Refresh();
  void OnVideoClick();
  void OnVideoReward();
};

class showYSAd : public plat::Component {
 public:
  std::vector<plat::Ref<plat::Button>> objs;

  void OnFirstRun() override;
  static void Describe(plat::TypeBuilder<showYSAd>& t);

 private:
  void OnChildButtonClick() {}
};

class AddToDesk : public plat::Component {
 public:
  static void Describe(plat::TypeBuilder<AddToDesk>&) {}
};

}  // namespace game
