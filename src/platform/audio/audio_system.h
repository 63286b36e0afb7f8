// The audio facility as an engine system: it owns the playback backend and brings every source's
// volume, pitch and loop flag to it in the present step.
//
// Backends: "simulated" (no output; playback advances by real frame time, deterministic; headless
// runs), "openal" (OpenAL Soft on the default device; windowed runs, or --set audio=openal) and
// "loopback" (OpenAL Soft rendering into memory on request; tests). A windowed run whose device
// cannot be opened falls back to the simulated backend with one log line.
//
// The mixer: two channels, music and effects, each with the player's volume (0 to 1, default 1).
// A source plays at its own volume times its channel's; its own volume (scene data, the sound
// table) is never changed, and a new channel volume reaches every playing source in the next
// present step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace plat {

class SoundEmitter;
namespace audio {
class Backend;
enum class Channel { Effects, Music };
}  // namespace audio

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(std::unique_ptr<audio::Backend> backend);
  ~AudioSystem() override;

  // The backend chosen by the settings "headless" and "audio".
  static std::unique_ptr<AudioSystem> FromSettings();
  static std::unique_ptr<AudioSystem> Simulated();
  // nullptr (and error) when OpenAL Soft offers no loopback device.
  static std::unique_ptr<AudioSystem> Loopback(int sampleRate, std::string& error);
  // The engine's audio system; a simulated one is added if none was installed.
  static AudioSystem& Of(Engine& engine);

  const char* backendName() const;
  // Loopback only: mixes `frames` stereo frames (interleaved floats) into out. False otherwise.
  bool Render(int frames, std::vector<float>& out);

  void Present(float dt) override;

  // Clamped to [0, 1]; not a number counts as 1.
  void SetChannelVolume(audio::Channel channel, float volume);
  float ChannelVolume(audio::Channel channel) const;
  // What the backend is given for the source: its volume times its channel's.
  float MixedVolume(const SoundEmitter& source) const;

 private:
  friend class SoundEmitter;
  audio::Backend& backend() { return *backend_; }
  void Attach(SoundEmitter& source);
  void Detach(SoundEmitter& source);
  void Sync(SoundEmitter& source);

  std::unique_ptr<audio::Backend> backend_;
  std::vector<SoundEmitter*> sources_;
  float music_ = 1, effects_ = 1;
};

}  // namespace plat
