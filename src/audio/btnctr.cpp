#include "audio/btnctr.h"

#include "audio/sound_manager.h"
#include "platform/core/engine.h"

void btnctr::OnFrame() {
  t -= plat::engine().scaledFrameTime();
  if (t <= 0 && pressed) {
    t = 0.5f;
    SoundManager::PlayShared("step");
  }
}

void btnctr::Describe(plat::TypeBuilder<btnctr>& b) {
  b.field(&btnctr::t, "t");
  b.field(&btnctr::pressed, "pressed");
}

static plat::AutoRegister<btnctr> registered("btnctr");
