/*
 * Keeps one manager alive across scenes and gives it one SoundEmitter per table entry. Callers go
 * through PlayShared, which finds the live manager in `instance`; Play then looks up the entry by
 * name and starts its emitter. For "stepa", Play and OnFrame share `timer` and `still_pitch`: Play
 * opens or extends a window and OnFrame closes it.
 */
#include "audio/sound_manager.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/journal.h"

plat::InstanceSlot<SoundManager> SoundManager::instance;

void Sounds::Describe(plat::TypeBuilder<Sounds>& t) {
  t.field(&Sounds::name, "name");
  t.field(&Sounds::volume, "volume");
  t.field(&Sounds::clip, "clip");
  t.field(&Sounds::pitch, "pitch");
  t.field(&Sounds::audio, "audio");
}

SoundManager::~SoundManager() {
  // A handle left behind could name a component of a later engine (tests run several in turn).
  instance.Release(*this);
}

void SoundManager::OnCreated() {
  if (!instance.TakeIfFree(*this)) {
    // The manager of an earlier scene stays; this one goes with its whole object.
    plat::engine().Destroy(object());
    return;
  }
  // Reached only by the manager that took the slot, so a duplicate adds no emitters.
  plat::engine().MarkPersistent(object());
  for (Sounds& s : sounds) {
    auto& src = object().Add<plat::SoundEmitter>();
    src.clip = s.clip;
    src.volume = s.volume;
    src.pitch = s.pitch;
    src.playOnStart = false;
    s.audio = &src;
  }
}

void SoundManager::Play(std::string name) {
  auto it =
      std::find_if(sounds.begin(), sounds.end(), [&](const Sounds& s) { return s.name == name; });
  // Unknown names and entries without an emitter return before the journal, which therefore holds
  // only sounds that were really requested from an emitter.
  if (it == sounds.end()) return;
  plat::SoundEmitter* src = it->audio.get();
  if (!src) return;
  plat::journal::Record("sound", name);
  // The first "stepa" plays at pitch 1, replacing the table's pitch, and opens the window. Quick
  // repeats then play at 1.01, 1.02 and so on, each restarting the timer.
  if (name == "stepa") {
    if (still_pitch) {
      timer = 0;
      src->pitch += 0.01f;
    } else {
      src->pitch = 1;
      still_pitch = true;
    }
  }
  src->Play();
}

void SoundManager::PlayShared(const std::string& name) {
  if (SoundManager* m = instance.get()) m->Play(name);
}

void SoundManager::OnFrame() {
  // The window closes once more than one second of scaled time passes without a "stepa".
  if (timer <= 1.0f && still_pitch) {
    timer += plat::engine().scaledFrameTime();
  } else {
    timer = 0;
    still_pitch = false;
  }
}

void SoundManager::Describe(plat::TypeBuilder<SoundManager>& t) {
  t.field(&SoundManager::sounds, "sounds");
  t.field(&SoundManager::timer, "timer");
  t.field(&SoundManager::still_pitch, "still_pitch");
  t.property("instanceSet", [](const SoundManager&) { return static_cast<bool>(instance); });
  t.op(&SoundManager::Play, "Play");
}

static plat::AutoRegister<SoundManager> registered("SoundManager");
