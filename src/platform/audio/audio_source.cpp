#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/audio/backend.h"
#include "platform/core/engine.h"

namespace plat {

AudioSource::~AudioSource() {
  if (system_) system_->Detach(*this);
}

int AudioSource::Voice() {
  if (!system_) {
    system_ = &AudioSystem::Of(engine());
    system_->Attach(*this);
  }
  if (!voice_) voice_ = system_->backend().NewVoice();
  return voice_;
}

void AudioSource::OnCreated() {
  Voice();
}

void AudioSource::OnEnabled() {
  // Play-on-awake applies once, when the source first comes to life.
  if (awoken_) return;
  awoken_ = true;
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisabled() {
  Stop();
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) return;
  int v = Voice();
  if (!v) return;
  system_->backend().Start(v, clip, {volume, pitch, loop});
}

void AudioSource::Pause() {
  if (voice_ && system_) system_->backend().Pause(voice_);
}

void AudioSource::UnPause() {
  if (voice_ && system_ && IsActiveAndEnabled()) {
    system_->Sync(*this);
    system_->backend().Resume(voice_);
  }
}

void AudioSource::Stop() {
  if (voice_ && system_) system_->backend().Stop(voice_);
}

bool AudioSource::isPlaying() const {
  return voice_ && system_ && system_->backend().State(voice_) == audio::VoiceState::Playing;
}

bool AudioSource::isPaused() const {
  return voice_ && system_ && system_->backend().State(voice_) == audio::VoiceState::Paused;
}

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.field(&AudioSource::clip, "clip");
  t.field(&AudioSource::volume, "volume");
  t.field(&AudioSource::pitch, "pitch");
  t.field(&AudioSource::playOnAwake, "playOnAwake");
  t.field(&AudioSource::loop, "loop");
  t.property("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
  t.property("isPaused", [](const AudioSource& s) { return s.isPaused(); });
  t.op(&AudioSource::Play, "Play");
  t.op(&AudioSource::Pause, "Pause");
  t.op(&AudioSource::UnPause, "UnPause");
  t.op(&AudioSource::Stop, "Stop");
}

std::vector<AudioSource*> AllAudioSources() {
  return engine().FindAll<AudioSource>();
}

static AutoRegister<AudioSource> registered("AudioSource");

}  // namespace plat
