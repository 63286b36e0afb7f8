// A backend without output: each voice keeps a play position that advances by real frame time at
// its pitch, so a clip ends after duration / pitch seconds on every machine alike.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/audio/backend.h"

namespace plat::audio {
namespace {

class SimulatedBackend : public Backend {
 public:
  const char* Name() const override { return "simulated"; }
  int NewVoice() override {
    voices_[next_] = Voice{};
    return next_++;
  }
  void FreeVoice(int voice) override { voices_.erase(voice); }
  void Start(int voice, const SoundClip& clip, const VoiceParams& params) override {
    Voice* v = Find(voice);
    if (!v) return;
    v->params = params;
    v->position = 0;
    v->duration = clip ? clip->Duration() : 0;
    v->state = v->duration > 0 ? VoiceState::Playing : VoiceState::Stopped;
  }
  void SetParams(int voice, const VoiceParams& params) override {
    if (Voice* v = Find(voice)) v->params = params;
  }
  void Pause(int voice) override {
    if (Voice* v = Find(voice); v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
  }
  void Resume(int voice) override {
    if (Voice* v = Find(voice); v && v->state == VoiceState::Paused) v->state = VoiceState::Playing;
  }
  void Stop(int voice) override {
    if (Voice* v = Find(voice)) v->state = VoiceState::Stopped;
  }
  VoiceState State(int voice) const override {
    auto it = voices_.find(voice);
    return it == voices_.end() ? VoiceState::Stopped : it->second.state;
  }
  void Advance(double dt) override {
    for (auto& [id, v] : voices_) {
      if (v.state != VoiceState::Playing) continue;
      // A pitch of 0 or below would never end; treat it as the smallest speed a mixer accepts.
      v.position += dt * std::max(static_cast<double>(v.params.pitch), 1e-3);
      if (v.position < v.duration) continue;
      if (v.params.loop)
        v.position = std::fmod(v.position, v.duration);
      else
        v.state = VoiceState::Stopped;
    }
  }

 private:
  struct Voice {
    VoiceParams params;
    double position = 0;  // seconds of clip
    double duration = 0;
    VoiceState state = VoiceState::Stopped;
  };
  Voice* Find(int voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
  }
  std::unordered_map<int, Voice> voices_;
  int next_ = 1;
};

}  // namespace

std::unique_ptr<Backend> MakeSimulatedBackend() {
  return std::make_unique<SimulatedBackend>();
}

}  // namespace plat::audio
