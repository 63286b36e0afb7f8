// Footsteps: plays "step" every half second of scaled time while `pressed` is set.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

class btnctr : public plat::Component {
 public:
  float countdown = 0;   // "t": seconds to the next step
  bool pressed = false;  // scene data only

  void OnFrame() override;

  static void Describe(plat::TypeBuilder<btnctr>& t);
};
