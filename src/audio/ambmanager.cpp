/*
 * Starts one clip on the first run, then polls every frame and steps to the next once the emitter
 * falls silent.
 */
#include "audio/ambmanager.h"

#include "platform/core/object.h"
#include "platform/log/log.h"

void ambmanager::OnFirstRun() {
  ad = object().Get<plat::SoundEmitter>();
  plat::SoundEmitter* src = ad.get();
  if (!src || b < 0 || static_cast<size_t>(b) >= a.size()) return;
  src->clip = a[b];
  src->Play();
}

void ambmanager::OnFrame() {
  plat::SoundEmitter* src = ad.get();
  if (!src || src->IsSounding()) return;
  plat::log::Info("playing");
  ++b;
  // With three clips, indexes 3 and 4 each pass a frame without playing before 0 starts again.
  if (b > 4) b = 0;
  // Fewer than five clips: the step stops at an index past the end.
  if (static_cast<size_t>(b) >= a.size()) return;
  src->clip = a[b];
  src->Play();
}

void ambmanager::Describe(plat::TypeBuilder<ambmanager>& t) {
  t.field(&ambmanager::a, "a");
  // The getter returns a copy of b.
  t.property("b", [](const ambmanager& m) { return m.b; });
}

static plat::AutoRegister<ambmanager> registered("ambmanager");
