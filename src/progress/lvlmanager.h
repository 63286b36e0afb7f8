// The toy hunt's objective: its direct children are the toy slots 0 to 9, switched on one by one
// as the count rises; the HUD shows the current toy's picture, number and name, and the count.
#pragma once

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/ui/widgets.h"
#include "progress/playerctr.h"

class lvlmanager : public plat::Component {
 public:
  plat::Ref<playerctr> plr;  // found at first run
  std::vector<plat::Sprite> sp;
  std::vector<std::string> tx;
  plat::Ref<plat::Image> img;
  plat::Ref<plat::Text> count;
  plat::Ref<plat::Text> objerctiftxt;

  void OnFirstRun() override;
  // Switches on the slot of the current count and shows its objective; past the tenth toy
  // nothing changes.
  void nextoy();

  static void Describe(plat::TypeBuilder<lvlmanager>& t);
};
