/*
 * A scene component that plays its clip through one voice of the audio system's backend. Voice()
 * attaches the source to the system and obtains the voice on first need; the queries and the other
 * controls do nothing useful until then. Whether it sounds or is paused is asked of the backend,
 * not stored here. Volume, pitch and loop are handed over at Play and again by the system's Sync.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/audio/backend.h"
#include "platform/core/engine.h"

namespace plat {

SoundEmitter::~SoundEmitter() {
  // Detach frees the voice and drops the system's pointer to this source, which Present would
  // otherwise still follow. The pointer is null if the system went first.
  if (system_) system_->Detach(*this);
}

int SoundEmitter::Voice() {
  if (!system_) {
    system_ = &AudioSystem::Of(engine());
    system_->Attach(*this);
  }
  // A voice of 0 means the backend had none to give, so the next call asks again.
  if (!voice_) voice_ = system_->backend().NewVoice();
  return voice_;
}

void SoundEmitter::OnCreated() {
  Voice();
}

void SoundEmitter::OnEnabled() {
  // Play-on-awake applies once, when the source first comes to life.
  if (awoken_) return;
  awoken_ = true;
  if (playOnStart && clip) Play();
}

void SoundEmitter::OnDisabled() {
  Stop();
}

void SoundEmitter::Play() {
  // This also covers scripted calls: a disabled source stays silent and does not remember the
  // request.
  if (!IsEnabledInTree()) return;
  int v = Voice();
  if (!v) return;
  system_->backend().Start(v, clip, {system_->MixedVolume(*this), pitch, loop});
}

void SoundEmitter::Pause() {
  if (voice_ && system_) system_->backend().Pause(voice_);
}

void SoundEmitter::Resume() {
  if (voice_ && system_ && IsEnabledInTree()) {
    // Changes made since the last present step must reach the voice before it is heard again.
    system_->Sync(*this);
    system_->backend().Resume(voice_);
  }
}

void SoundEmitter::Stop() {
  if (voice_ && system_) system_->backend().Stop(voice_);
}

bool SoundEmitter::IsSounding() const {
  return voice_ && system_ && system_->backend().State(voice_) == audio::VoiceState::Playing;
}

bool SoundEmitter::isPaused() const {
  return voice_ && system_ && system_->backend().State(voice_) == audio::VoiceState::Paused;
}

void SoundEmitter::Describe(TypeBuilder<SoundEmitter>& t) {
  t.field(&SoundEmitter::clip, "clip");
  t.field(&SoundEmitter::volume, "volume");
  t.field(&SoundEmitter::pitch, "pitch");
  t.field(&SoundEmitter::playOnStart, "playOnStart");
  t.field(&SoundEmitter::loop, "loop");
  t.field(&SoundEmitter::music, "music");
  // What the mixer plays it at: its volume times its channel's.
  t.property("mixedVolume", [](const SoundEmitter& s) {
    // A source not yet attached has no channel to ask, so its own volume stands in.
    return s.system_ ? s.system_->MixedVolume(s) : s.volume;
  });
  t.property("IsSounding", [](const SoundEmitter& s) { return s.IsSounding(); });
  t.property("isPaused", [](const SoundEmitter& s) { return s.isPaused(); });
  t.op(&SoundEmitter::Play, "Play");
  t.op(&SoundEmitter::Pause, "Pause");
  t.op(&SoundEmitter::Resume, "Resume");
  t.op(&SoundEmitter::Stop, "Stop");
}

std::vector<SoundEmitter*> AllSoundEmitters() {
  return engine().FindAll<SoundEmitter>();
}

static AutoRegister<SoundEmitter> registered("SoundEmitter");

}  // namespace plat
