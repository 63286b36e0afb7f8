/*
 * Supplies the two catch hooks that Chaser calls in turn: FaceAtCatch turns both parties at once,
 * then CatchSequence waits and shows the lose panel.
 */
#include "creatures/enemctr.h"

namespace {
constexpr double kLosePanelDelaySeconds = 3;
constexpr size_t kPlayerFacePoint = 2;    // the player's child the creature looks at
constexpr size_t kCreatureFacePoint = 1;  // the creature's child the player is turned to
}  // namespace

void Enemctr::FaceAtCatch() {
  plat::SceneObject* caughtPlayer = player.get();
  if (!caughtPlayer) return;
  if (plat::SceneObject* target = caughtPlayer->Child(kPlayerFacePoint))
    object().LookAt(target->position());
  // The creature has already turned, so its face point is read in the new pose.
  if (plat::SceneObject* target = object().Child(kCreatureFacePoint))
    caughtPlayer->LookAt(target->position());
}

plat::Routine Enemctr::CatchSequence() {
  co_await plat::WaitSeconds(kLosePanelDelaySeconds);
  // The panel is looked up after the wait, since it may be gone by then.
  if (plat::SceneObject* panel = losepanel.get()) panel->SetActiveFlag(true);
}

void Enemctr::Describe(plat::TypeBuilder<Enemctr>& t) {
  DescribeChase(t);
}

static plat::AutoRegister<Enemctr> registered("Enemctr");
