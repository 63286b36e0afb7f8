/*
 * Collects the sound emitters at creation and the player's controller at first run, both for use
 * at the catch. CatchSequence then freezes the player, shows the lose panel and finally stops time
 * and pauses the collected sounds.
 */
#include "creatures/myenemct.h"

#include "platform/core/engine.h"

namespace {
constexpr double kLosePanelDelaySeconds = 1.5;
constexpr double kStopDelaySeconds = 3;
}  // namespace

void myenemct::OnCreated() {
  // A one-time snapshot: emitters added later are not in the list, so pausing and resuming pass
  // them by.
  for (plat::SoundEmitter* source : plat::AllSoundEmitters()) _allSources.emplace_back(source);
}

void myenemct::FoundPlayer(plat::SceneObject& player) {
  playerController = player.Get<FirstPersonController>();
}

plat::Routine myenemct::CatchSequence() {
  if (FirstPersonController* controller = playerController.get()) {
    // Without a camera target only the view turn is skipped; movement is still disabled.
    if (plat::SceneObject* pivot = controller->CameraTarget.get())
      pivot->LookAt(object().position());
    controller->SetCanMove(false);
  }
  co_await plat::WaitSeconds(kLosePanelDelaySeconds);
  if (plat::SceneObject* panel = losepanel.get()) panel->SetActiveFlag(true);
  co_await plat::WaitSeconds(kStopDelaySeconds);
  // Comes 1.5 + 3 = 4.5 s into the sequence, after both waits, so neither wait runs under the zero
  // time scale.
  plat::engine().SetTimeScale(0);
  PauseAllAudio();
}

void myenemct::PauseAllAudio() {
  for (const auto& ref : _allSources)
    if (plat::SoundEmitter* source = ref.get(); source && source->IsSounding()) source->Pause();
}

void myenemct::ResumeAllAudio() {
  for (const auto& ref : _allSources)
    if (plat::SoundEmitter* source = ref.get()) source->Resume();
}

void myenemct::Describe(plat::TypeBuilder<myenemct>& t) {
  DescribeChase(t);
  t.field(&myenemct::playerController, "playerController");
  t.field(&myenemct::_allSources, "_allSources");
  t.op(&myenemct::PauseAllAudio, "PauseAllAudio");
  t.op(&myenemct::ResumeAllAudio, "ResumeAllAudio");
}

static plat::AutoRegister<myenemct> registered("myenemct");
