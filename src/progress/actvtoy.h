// Shows, once at first run, the one of its own children whose index is the player's toy count.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "progress/playerctr.h"

class actvtoy : public plat::Component {
 public:
  plat::Ref<playerctr> plr;  // found at first run

  void OnFirstRun() override;

  static void Describe(plat::TypeBuilder<actvtoy>& t);
};
