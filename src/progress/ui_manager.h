// The level HUD: pause and resume, the tip panel, shooting, and the end panels' scene actions.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/instance_slot.h"
#include "platform/core/reflect.h"

class UiManager : public plat::Component {
 public:
  // The live level HUD. Taken only while empty or stale, so a second HUD in the same scene does
  // not steal it; a scene change destroys the old HUD and frees it.
  static plat::InstanceSlot<UiManager> instance;

  plat::ObjectRef winpanel;
  plat::TemplateRef bullet;
  plat::ObjectRef t1;  // spawn pose of each shot
  plat::ObjectRef t2;  // parent of each shot

  ~UiManager() override;

  void OnCreated() override;
  void OnFirstRun() override;

  void TimtScale(bool isOne);
  void ShowTip();
  void shootpower();
  void btn_retry();
  void nxtlvlgame();
  void nextlvl();

  static void Describe(plat::TypeBuilder<UiManager>& t);
};
