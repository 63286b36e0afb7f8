// The player's pickup side of the toy hunt: counts the toys walked into and, at the ninth, plays
// the win sound and shows the win panel 3.5 s of game time later.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

class playerctr : public plat::Component {
 public:
  int toycount = 0;  // toys picked up in this scene; never stored
  bool win = false;  // the win sequence has started (once per scene)

  void OnFirstRun() override;
  void OnFrame() override;
  void OnTriggerEntered(plat::SceneObject& other) override;

  static void Describe(plat::TypeBuilder<playerctr>& t);

 private:
  // Ends with the player object's deactivation, so a catch that freezes the player cancels it.
  plat::Routine WinSequence();
};
