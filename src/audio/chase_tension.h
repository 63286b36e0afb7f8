// A tension layer under a chase: the looping clip on this object's SoundEmitter fades in while any
// creature chases the player and out when none does (or once one has caught them, when the scream
// takes over). It only reads the creatures' public chase flags; their own sound calls stay theirs.
// Fades run on real frame time, so the layer also dies away under a stopped game's end panel.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"

class ChaseTension : public plat::Component {
 public:
  float volume = 0.8f;   // at full tension
  float fadeIn = 1.0f;   // seconds from silence to full
  float fadeOut = 2.5f;  // seconds from full to silence

  void OnFrame() override;
  float level() const { return level_; }
  static void Describe(plat::TypeBuilder<ChaseTension>& t);

 private:
  float level_ = 0;  // 0..1
};
