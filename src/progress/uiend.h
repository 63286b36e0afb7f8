// An end-of-level panel: a random picture, and children 1 and 2 shown in turn across the run.
#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/ui/widgets.h"

class UIEND : public plat::Component {
 public:
  // Process-wide alternation flag: true after an odd number of panel set-ups in this run.
  static bool curShow;

  std::vector<plat::Sprite> sps;
  plat::Ref<plat::Image> img;

  void OnFirstRun() override;

  void RestartLevel();
  void NextLevel();

  static void Describe(plat::TypeBuilder<UIEND>& t);
};
