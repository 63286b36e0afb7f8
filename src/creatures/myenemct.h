// The creature that freezes the player at the catch: the player's view turns to it, the lose
// panel comes 1.5 s later and, 3 s after that, time stops and the sounds it knew of are paused.
#pragma once

#include <vector>

#include "creatures/chaser.h"
#include "platform/audio/audio_source.h"
#include "player/first_person_controller.h"

class myenemct : public creatures::Chaser {
 public:
  plat::Ref<FirstPersonController> playerController;  // the player's, found at first run
  // Every source on an active object when this component was created, sounding or not.
  std::vector<plat::Ref<plat::SoundEmitter>> _allSources;

  // Pauses the collected sources that are sounding now; gone ones are skipped.
  void PauseAllAudio();
  // Resumes every collected source that still exists (for UI bindings).
  void ResumeAllAudio();

  void OnCreated() override;
  static void Describe(plat::TypeBuilder<myenemct>& t);

 protected:
  void FoundPlayer(plat::SceneObject& player) override;
  plat::Routine CatchSequence() override;
};
