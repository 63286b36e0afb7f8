#include "audio/sound_on_show.h"

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace audio {
namespace {
plat::AutoRegister<SoundOnShow> registered("SoundOnShow");
}  // namespace

void SoundOnShow::OnEnabled() {
  // A screen put away (hidden) keeps running: what opens on it then is not heard either.
  if (!plat::ui::Shown(object())) return;
  plat::SoundEmitter* emitter = object().Get<plat::SoundEmitter>();
  if (!emitter) return;
  emitter->Play();
  ++plays_;
}

void SoundOnShow::Describe(plat::TypeBuilder<SoundOnShow>& t) {
  t.property("plays", [](const SoundOnShow& s) { return s.plays(); });
}

}  // namespace audio
