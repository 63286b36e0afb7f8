// The tick of a turning wheel: plays the SoundEmitter on its own object each time the object's z
// angle carries a sector edge past the top (sectors `sector` degrees wide, centred on multiples
// of it), while the wheel is drawn. The wheel's own component only turns it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace rewards {

class SpinTicks : public plat::Component {
 public:
  float sector = 45;  // degrees

  void OnFirstRun() override;
  // After the per-frame step that turns the wheel.
  void OnAfterFrame() override;

  int ticks() const { return ticks_; }
  static void Describe(plat::TypeBuilder<SpinTicks>& t);

 private:
  int SectorNow() const;

  int last_ = 0;
  int ticks_ = 0;
};

}  // namespace rewards
