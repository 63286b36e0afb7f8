// The player's own settings: music volume, effects volume and look sensitivity, each a slider in
// percent on the settings panel. A change applies at once, through the audio mixer's channels and
// the input bindings' look scale (the sound table's volumes and the controller's RotationSpeed stay
// as scene data sets them), and is stored under its own key (src/saved/keys.h). The stored values
// also apply at the first frame of a run, before any panel exists.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/widgets.h"

namespace options {

// Clamps a stored or dragged percentage into the setting's range.
inline constexpr int32_t kVolumeMin = 0, kVolumeMax = 100;
inline constexpr int32_t kSensitivityMin = 25, kSensitivityMax = 300;

void ApplyMusicVolume(int32_t percent);
void ApplyEffectsVolume(int32_t percent);
void ApplyLookSensitivity(int32_t percent);
// The three stored values (or their defaults), applied.
void ApplyStored();

class PlayerSettings : public plat::Component {
 public:
  plat::Ref<plat::Slider> music, effects, sensitivity;
  // Each slider's value as the panel shows it ("80%"); optional.
  plat::Ref<plat::Text> musicText, effectsText, sensitivityText;

  void OnCreated() override;
  static void Describe(plat::TypeBuilder<PlayerSettings>& t);
};

}  // namespace options
