/*
 * Connects the sound sources to one playback backend. Sources attach themselves and are kept as
 * plain pointers, so each must detach before it dies; the system clears their links if it is
 * destroyed first. In each present step the sources' mixed volume, pitch and loop flag go to the
 * backend, which then advances. The installer at the end adds a system chosen by the settings,
 * while Of adds a simulated one if none is there.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/backend.h"
#include "platform/core/settings.h"
#include "platform/log/log.h"

namespace plat {

AudioSystem::AudioSystem(std::unique_ptr<audio::Backend> backend) : backend_(std::move(backend)) {}

AudioSystem::~AudioSystem() {
  // Sources outliving the system (they should not) must not reach back into it.
  for (SoundEmitter* s : sources_) {
    // Voice ids belong to this backend. With both fields cleared, a source that plays again
    // attaches to a new system and gets a new voice.
    s->system_ = nullptr;
    s->voice_ = 0;
  }
}

std::unique_ptr<AudioSystem> AudioSystem::Simulated() {
  return std::make_unique<AudioSystem>(audio::MakeSimulatedBackend());
}

std::unique_ptr<AudioSystem> AudioSystem::Loopback(int sampleRate, std::string& error) {
  auto backend = audio::MakeOpenAlBackend(true, sampleRate, error);
  if (!backend) return nullptr;
  return std::make_unique<AudioSystem>(std::move(backend));
}

std::unique_ptr<AudioSystem> AudioSystem::FromSettings() {
  std::string choice = settings::Get("audio");
  // "openal" tries the device even when headless is "1", and "simulated" never does. With any
  // other choice the device is tried unless headless is "1".
  bool wantDevice =
      choice == "openal" || (choice != "simulated" && settings::Get("headless") != "1");
  if (!wantDevice) return Simulated();
  std::string error;
  // The 0 is the sample rate, which the backend reads only for loopback.
  if (auto backend = audio::MakeOpenAlBackend(false, 0, error))
    return std::make_unique<AudioSystem>(std::move(backend));
  // Not an error of the game: many machines have no sound card.
  log::Info("audio: " + error + "; playing silently");
  return Simulated();
}

AudioSystem& AudioSystem::Of(Engine& engine) {
  if (AudioSystem* s = engine.system<AudioSystem>()) return *s;
  return engine.AddSystem(Simulated());
}

const char* AudioSystem::backendName() const {
  return backend_->Name();
}

bool AudioSystem::Render(int frames, std::vector<float>& out) {
  return backend_->Render(frames, out);
}

void AudioSystem::Attach(SoundEmitter& source) {
  sources_.push_back(&source);
}

void AudioSystem::Detach(SoundEmitter& source) {
  if (source.voice_) backend_->FreeVoice(source.voice_);
  source.voice_ = 0;
  std::erase(sources_, &source);
}

void AudioSystem::Sync(SoundEmitter& source) {
  // A source without a voice needs nothing here, since Play hands over the current values.
  if (source.voice_)
    backend_->SetParams(source.voice_, {MixedVolume(source), source.pitch, source.loop});
}

void AudioSystem::SetChannelVolume(audio::Channel channel, float volume) {
  // NaN is tested first because clamp would let it through. 1.5 becomes 1 and -0.2 becomes 0.
  float v = std::isnan(volume) ? 1 : std::clamp(volume, 0.0f, 1.0f);
  (channel == audio::Channel::Music ? music_ : effects_) = v;
}

float AudioSystem::ChannelVolume(audio::Channel channel) const {
  return channel == audio::Channel::Music ? music_ : effects_;
}

float AudioSystem::MixedVolume(const SoundEmitter& source) const {
  // A music source at 0.8 with the music channel at 0.5 gives 0.4.
  return source.volume * (source.music ? music_ : effects_);
}

void AudioSystem::Present(float dt) {
  // Parameters go first, so that a simulated voice advances at this frame's pitch.
  for (SoundEmitter* s : sources_) Sync(*s);
  backend_->Advance(dt);
}

static SystemInstaller installer([](Engine& e) {
  if (!e.system<AudioSystem>()) e.AddSystem(AudioSystem::FromSettings());
});

}  // namespace plat
