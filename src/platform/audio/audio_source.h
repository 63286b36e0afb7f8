// Sound playback on scene objects. A source plays one clip at a time; the audio system (installed
// at start-up) advances or mixes it in the present step of each frame.
#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace plat {

class AudioSystem;

class SoundEmitter : public Component {
 public:
  SoundClip clip;
  float volume = 1;
  float pitch = 1;  // playback speed; the clip lasts duration / pitch
  bool playOnStart = true;
  bool loop = false;
  // In the mixer's music channel (menu music, ambience, tension) rather than the effects.
  bool music = false;

  ~SoundEmitter() override;

  // From the start of the clip; a source still sounding restarts.
  void Play();
  void Pause();   // keeps the position; a paused source is not playing
  void Resume();  // resumes a paused source; nothing otherwise
  void Stop();
  bool IsSounding() const;
  bool isPaused() const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

  static void Describe(TypeBuilder<SoundEmitter>& t);

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
  int voice_ = 0;  // 0: none yet
  bool awoken_ = false;
  int Voice();
};

// Every audio source on an object active in the hierarchy, in engine order.
std::vector<SoundEmitter*> AllSoundEmitters();

}  // namespace plat
