// A door that swings open when the player comes up to it and falls shut behind them: its trigger
// volume (a BoxVolume with triggerOnly, wider than the doorway) starts the leaf's "open" state and
// sound; once nobody has entered it for `stayOpen` seconds of scaled time it plays "close". The
// leaf has no collider, so a door never blocks the player or a creature's path.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/state_animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

class SwingDoor : public plat::Component {
 public:
  plat::Ref<plat::anim::StateAnimation> leaf;  // the swinging part, with "open" and "close"
  plat::SoundClip openSound;
  plat::SoundClip closeSound;
  std::vector<std::string> tags{"Player"};  // who opens it
  float stayOpen = 4;                       // seconds without a visitor before it shuts

  void OnTriggerEntered(plat::SceneObject& other) override;
  void OnFrame() override;
  bool isOpen() const { return open_; }
  static void Describe(plat::TypeBuilder<SwingDoor>& t);

 private:
  void Swing(const char* state, const plat::SoundClip& sound);
  bool open_ = false;
  float idle_ = 0;
};
