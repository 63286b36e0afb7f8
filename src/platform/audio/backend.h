// Playback backends behind the audio system (private to the facility).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"

namespace plat::audio {

enum class VoiceState { Stopped, Playing, Paused };

struct VoiceParams {
  float volume = 1;
  float pitch = 1;
  bool loop = false;
};

// A voice is one source's channel in the backend; ids start at 1.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  virtual int NewVoice() = 0;
  virtual void FreeVoice(int voice) = 0;
  virtual void Start(int voice, const SoundClip& clip, const VoiceParams& params) = 0;
  virtual void SetParams(int voice, const VoiceParams& params) = 0;
  virtual void Pause(int voice) = 0;
  virtual void Resume(int voice) = 0;
  virtual void Stop(int voice) = 0;
  virtual VoiceState State(int voice) const = 0;
  virtual void Advance(double dt) = 0;
  virtual bool Render(int /*frames*/, std::vector<float>& /*out*/) { return false; }
};

std::unique_ptr<Backend> MakeSimulatedBackend();
// loopback: render on request instead of through a device. nullptr and error on failure.
std::unique_ptr<Backend> MakeOpenAlBackend(bool loopback, int sampleRate, std::string& error);

}  // namespace plat::audio
