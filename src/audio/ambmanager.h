// Plays a rotation of five ambience clips on the audio source of its own object.
#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

class ambmanager : public plat::Component {
 public:
  std::vector<plat::SoundClip> a;  // needs at least five

  void OnFirstRun() override;
  void OnFrame() override;

  static void Describe(plat::TypeBuilder<ambmanager>& t);

 private:
  plat::Ref<plat::SoundEmitter> ad;
  int b = 0;
};
