/*
 * Runs a creature as a small state machine over `chasing`, `caught` and `catchReacted`. Until the
 * catch, ChaseStep picks between roaming to random waypoints and following the player; afterwards
 * CatchReaction runs once and starts the subclass's CatchSequence. OnFirstRun must resolve the
 * agent and waypoint parent before the first GoToRandomWaypoint, which does nothing without them.
 */
#include "creatures/chaser.h"

#include "audio/sound_manager.h"
#include "platform/anim/state_animation.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "progress/lvlmanager.h"

namespace creatures {

void Chaser::OnFirstRun() {
  agent = object().Get<plat::nav::NavAgent>();
  lvlmanager* hunt = plat::engine().FindFirst<lvlmanager>();
  waypointParent = hunt ? &hunt->object() : nullptr;
  GoToRandomWaypoint();
  plat::SceneObject* found = plat::engine().FindTagged("Player");
  player = found;
  if (found) FoundPlayer(*found);
}

void Chaser::GoToRandomWaypoint() {
  plat::nav::NavAgent* walker = agent.get();
  plat::SceneObject* parent = waypointParent.get();
  if (!walker || !parent || parent->ChildCount() == 0) return;
  // Inactive slots count too; the slot just reached can be drawn again.
  const int k = plat::random::Range(0, static_cast<int>(parent->ChildCount()));
  if (plat::SceneObject* waypoint = parent->Child(static_cast<size_t>(k)))
    walker->GoTo(waypoint->position());
}

void Chaser::OnFrame() {
  if (!caught) {
    ChaseStep();
  } else if (!catchReacted) {
    CatchReaction();
  }
}

void Chaser::ChaseStep() {
  plat::nav::NavAgent* walker = agent.get();
  plat::SceneObject* target = player.get();
  if (!walker || !target) return;
  // Float on purpose: the distances are compared in the type the positions have.
  auto distance = [&] { return plat::Distance(object().position(), target->position()); };

  // Arrival is tested before sight, so a player seen on the same frame overrides the new waypoint.
  if (walker->remainingBelow(kArrivalRemaining) && !chasing) GoToRandomWaypoint();
  if (distance() < kSightDistance) {
    chasing = true;
    walker->GoTo(target->position());
  }
  // Between 45 and 65 the current state holds: at 50 a chasing creature keeps chasing and a
  // roaming one keeps roaming. The gap prevents flicker at a single threshold.
  if (distance() > kGiveUpDistance && chasing) {
    chasing = false;
    GoToRandomWaypoint();
  }
  // A catch distance also passes the sight test, which has just called GoTo, so Stop has to come
  // after it.
  if (distance() <= kCatchDistance) {
    caught = true;
    walker->Stop();
    walker->SetEnabled(false);
  }
}

void Chaser::CatchReaction() {
  catchReacted = true;
  if (plat::SceneObject* controls = ctrui.get()) controls->SetActiveFlag(false);
  FaceAtCatch();
  if (plat::SceneObject* body = object().Child(0))
    if (auto* animation = body->Get<plat::anim::StateAnimation>()) animation->Play("scream");
  SoundManager::PlayShared("ghawta");
  StartRoutine(CatchSequence());
}

}  // namespace creatures
