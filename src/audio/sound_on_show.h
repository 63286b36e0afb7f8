// Plays the SoundEmitter on its own object each time the object opens (becomes active) where the
// player can see it: a notice's chime, placed by scene data beside the notice's other components.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace audio {

class SoundOnShow : public plat::Component {
 public:
  void OnEnabled() override;

  int plays() const { return plays_; }
  static void Describe(plat::TypeBuilder<SoundOnShow>& t);

 private:
  int plays_ = 0;
};

}  // namespace audio
