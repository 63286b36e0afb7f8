// The progress store of a level scene: first-run defaults, accessors over the persistent store,
// the level content for the stored "level", and the developer shortcut keys.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/instance_slot.h"
#include "platform/core/reflect.h"

class gamemanager : public plat::Component {
 public:
  // The one created most recently; replaced by every new gamemanager without a check.
  static plat::InstanceSlot<gamemanager> instance;

  // Element i is shown while "level" is i.
  std::vector<plat::ObjectRef> LevelsContenu;

  ~gamemanager() override;

  void OnCreated() override;
  void OnFirstRun() override;
  void OnFrame() override;

  int32_t getLevel();
  void setLevel(int32_t nbr);
  int32_t getcoin();
  void setcoin(int32_t nbr);
  int32_t getskin(int32_t numSkin);
  void setskin(int32_t numSkin, int32_t active);
  int32_t getactivSkin();
  void setactivSkin(int32_t activSkin);
  int32_t getMenuActive();
  void setMenuActive(int32_t nbr);
  int32_t getpourcentage();
  void setpourcentage(int32_t pourcentage);
  int32_t getcountActive();
  void setcountActive(int32_t nbr);
  int32_t getplayerCounter();
  void setplayerCounter(int32_t nbr);

  void onstartfirsttime();
  void resetall();
  void instantiateLevel();
  void LevelToLoad();

  // The level number that follows n, wrapping like a 32-bit counter instead of overflowing.
  static int32_t Following(int32_t n);

  static void Describe(plat::TypeBuilder<gamemanager>& t);
};
