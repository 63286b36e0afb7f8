/*
 * Drains a countdown every frame and plays a step when it runs out under `pressed`.
 */
#include "audio/btnctr.h"

#include "audio/sound_manager.h"
#include "platform/core/engine.h"

void btnctr::OnFrame() {
  countdown -= plat::engine().scaledFrameTime();
  // The countdown keeps falling while `pressed` is false, so a press after a pause sounds at once.
  if (countdown <= 0 && pressed) {
    countdown = 0.5f;
    SoundManager::PlayShared("step");
  }
}

void btnctr::Describe(plat::TypeBuilder<btnctr>& b) {
  b.field(&btnctr::countdown, "t");
  b.field(&btnctr::pressed, "pressed");
}

static plat::AutoRegister<btnctr> registered("btnctr");
