/*
 * Ties three stored percentages to the running game. The first frame applies them, and a created
 * panel sets its sliders from the same keys, then stores and applies each change. Both paths go
 * through the Apply functions, which clamp the percentage and hand it on as a factor, so 100
 * becomes 1.0.
 */
#include "options/player_settings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "saved/keys.h"

namespace options {
namespace {

void SetChannel(plat::audio::Channel channel, int32_t percent) {
  if (!plat::HasEngine()) return;
  int32_t p = std::clamp(percent, kVolumeMin, kVolumeMax);
  plat::AudioSystem::Of(plat::engine()).SetChannelVolume(channel, static_cast<float>(p) / 100);
}

struct Setting {
  // The slider's listener keeps this reference after Follow returns, so the key must outlive the
  // slider.
  const saved::IntKey& key;
  void (*apply)(int32_t);
};

// Shows the stored value on the slider, then follows the slider: store, apply, show the number.
void Follow(plat::Ref<plat::Slider> slider, plat::Ref<plat::Text> text, Setting setting) {
  plat::Slider* s = slider.get();
  if (!s) return;
  auto show = [text](int32_t percent) {
    if (plat::Text* t = text.get()) t->text = std::to_string(percent) + "%";
  };
  // Set before the listener is added, so filling the panel does not write to the store. The value
  // is then read back from the slider, so the number applied and shown is the one it really holds.
  s->SetValue(static_cast<float>(setting.key.Get()));
  int32_t shown = static_cast<int32_t>(std::lround(s->value()));
  setting.apply(shown);
  show(shown);
  // Captures handles, not pointers: the listener runs long after this call, when the slider or its
  // text may be gone.
  s->onChange.AddListener([slider, setting, show] {
    plat::Slider* now = slider.get();
    if (!now) return;
    int32_t percent = static_cast<int32_t>(std::lround(now->value()));
    setting.key.Set(percent);
    setting.apply(percent);
    show(percent);
  });
}

// At the first frame, once every system of the run is installed (the audio system among them).
class SettingsStarter final : public plat::EngineSystem {
 public:
  void BeginFrame() override {
    if (started_) return;
    started_ = true;
    ApplyStored();
  }

 private:
  bool started_ = false;
};

plat::SystemInstaller installer([](plat::Engine& e) {
  e.AddSystem(std::make_unique<SettingsStarter>());
});

}  // namespace

void ApplyMusicVolume(int32_t percent) {
  SetChannel(plat::audio::Channel::Music, percent);
}

void ApplyEffectsVolume(int32_t percent) {
  SetChannel(plat::audio::Channel::Effects, percent);
}

void ApplyLookSensitivity(int32_t percent) {
  // A stored 10 is raised to 25 and gives a scale of 0.25; 300 gives 3.
  int32_t p = std::clamp(percent, kSensitivityMin, kSensitivityMax);
  if (plat::input::InputSystem* in = plat::input::Running())
    in->SetLookScale(static_cast<float>(p) / 100);
}

void ApplyStored() {
  ApplyMusicVolume(saved::kMusicVolume.Get());
  ApplyEffectsVolume(saved::kEffectsVolume.Get());
  ApplyLookSensitivity(saved::kLookSensitivity.Get());
}

void PlayerSettings::OnCreated() {
  Follow(music, musicText, {saved::kMusicVolume, ApplyMusicVolume});
  Follow(effects, effectsText, {saved::kEffectsVolume, ApplyEffectsVolume});
  Follow(sensitivity, sensitivityText, {saved::kLookSensitivity, ApplyLookSensitivity});
}

void PlayerSettings::Describe(plat::TypeBuilder<PlayerSettings>& t) {
  t.field(&PlayerSettings::music, "music");
  t.field(&PlayerSettings::effects, "effects");
  t.field(&PlayerSettings::sensitivity, "sensitivity");
  t.field(&PlayerSettings::musicText, "musicText");
  t.field(&PlayerSettings::effectsText, "effectsText");
  t.field(&PlayerSettings::sensitivityText, "sensitivityText");
}

static plat::AutoRegister<PlayerSettings> registered("PlayerSettings");

}  // namespace options
