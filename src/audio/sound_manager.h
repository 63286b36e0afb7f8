// The game's table of named sound effects, one persistent manager reached through `instance`.
// "stepa" rises in pitch while it is played in quick succession.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/instance_slot.h"
#include "platform/core/reflect.h"

// One entry of the table; scene data fills in everything but `audio`.
struct Sounds {
  std::string name;
  float volume = 1;
  plat::SoundClip clip;
  float pitch = 1;
  plat::Ref<plat::SoundEmitter> audio;  // created with the manager

  static void Describe(plat::TypeBuilder<Sounds>& t);
};

class SoundManager : public plat::Component {
 public:
  static plat::InstanceSlot<SoundManager> instance;

  std::vector<Sounds> sounds;
  float timer = 0;
  bool still_pitch = false;

  ~SoundManager() override;

  // Plays the first entry called `name`; an unknown name does nothing.
  void Play(std::string name);
  // Plays through the live manager; dropped while there is none.
  static void PlayShared(const std::string& name);

  void OnCreated() override;
  void OnFrame() override;

  static void Describe(plat::TypeBuilder<SoundManager>& t);
};
