#include "progress/playerctr.h"

#include "audio/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "progress/lvlmanager.h"
#include "progress/ui_manager.h"

namespace {
constexpr int kWinCount = 9;  // the ninth toy wins; the tenth is a bonus during the wait
constexpr double kWinDelaySeconds = 3.5;
}  // namespace

void playerctr::OnFirstRun() {
  plat::engine().SetTimeScale(1);
}

void playerctr::OnFrame() {
  if (toycount >= kWinCount && !win) {
    win = true;
    StartRoutine(WinSequence());
  }
}

void playerctr::OnTriggerEntered(plat::SceneObject& other) {
  if (!other.HasTag("toy")) return;
  SoundManager::PlayShared("toy");
  // Off at once, so a second contact in the same step cannot count the same toy again.
  auto* box = other.Get<plat::physics::BoxVolume>();
  if (!box) return;
  box->SetEnabled(false);
  plat::engine().Destroy(other);
  ++toycount;
  if (lvlmanager* hunt = plat::engine().FindFirst<lvlmanager>()) hunt->nextoy();
}

plat::Routine playerctr::WinSequence() {
  SoundManager::PlayShared("win");
  co_await plat::WaitSeconds(kWinDelaySeconds);
  UiManager* hud = UiManager::instance.get();
  plat::SceneObject* panel = hud ? hud->winpanel.get() : nullptr;
  if (!panel) co_return;
  panel->SetActiveFlag(true);
  plat::engine().SetTimeScale(0);
}

void playerctr::Describe(plat::TypeBuilder<playerctr>& t) {
  t.field(&playerctr::toycount, "toycount");
  t.field(&playerctr::win, "win");
}

static plat::AutoRegister<playerctr> registered("playerctr");
