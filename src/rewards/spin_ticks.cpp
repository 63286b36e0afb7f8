/*
 * Derives a sector index from the object's world z angle and ticks when it differs from the stored
 * one, whichever way the object turns.
 */
#include "rewards/spin_ticks.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace rewards {
namespace {
plat::AutoRegister<SpinTicks> registered("SpinTicks");
}  // namespace

int SpinTicks::SectorNow() const {
  if (!(sector > 0) || !std::isfinite(sector)) return 0;
  float z = object().worldEuler().z;
  // Adding half a width centres the sectors: at 45, z = 22 gives 0 and 23 gives 1.
  return static_cast<int>(std::floor((z + sector / 2) / sector));
}

void SpinTicks::OnFirstRun() {
  last_ = SectorNow();
}

void SpinTicks::OnAfterFrame() {
  int now = SectorNow();
  if (now == last_) return;
  // Stored before the visibility test, so edges passed while hidden bring no late tick.
  last_ = now;
  // One tick a frame however many edges passed: a source restarts rather than overlapping.
  if (!plat::ui::Shown(object())) return;
  if (plat::SoundEmitter* emitter = object().Get<plat::SoundEmitter>()) emitter->Play();
  ++ticks_;
}

void SpinTicks::Describe(plat::TypeBuilder<SpinTicks>& t) {
  t.field(&SpinTicks::sector, "sector");
  t.property("ticks", [](const SpinTicks& s) { return s.ticks(); });
}

}  // namespace rewards
