#include "creatures/chaser.h"

#include "audio/sound_manager.h"
#include "platform/anim/state_animation.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "progress/lvlmanager.h"

namespace creatures {

void Chaser::OnFirstRun() {
  ag = object().Get<plat::nav::NavAgent>();
  lvlmanager* hunt = plat::engine().FindFirst<lvlmanager>();
  t = hunt ? &hunt->object() : nullptr;
  GoToRandomWaypoint();
  plat::SceneObject* player = plat::engine().FindTagged("Player");
  p = player;
  if (player) FoundPlayer(*player);
}

void Chaser::GoToRandomWaypoint() {
  plat::nav::NavAgent* agent = ag.get();
  plat::SceneObject* parent = t.get();
  if (!agent || !parent || parent->ChildCount() == 0) return;
  // Inactive slots count too; the slot just reached can be drawn again.
  const int k = plat::random::Range(0, static_cast<int>(parent->ChildCount()));
  if (plat::SceneObject* waypoint = parent->Child(static_cast<size_t>(k)))
    agent->GoTo(waypoint->position());
}

void Chaser::OnFrame() {
  if (!find) {
    ChaseStep();
  } else if (!onet) {
    CatchReaction();
  }
}

void Chaser::ChaseStep() {
  plat::nav::NavAgent* agent = ag.get();
  plat::SceneObject* player = p.get();
  if (!agent || !player) return;
  // Float on purpose: the distances are compared in the type the positions have.
  auto distance = [&] { return plat::Distance(object().position(), player->position()); };

  if (agent->pathRemaining() < kArrivalRemaining && !follo) GoToRandomWaypoint();
  if (distance() < kSightDistance) {
    follo = true;
    agent->GoTo(player->position());
  }
  if (distance() > kGiveUpDistance && follo) {
    follo = false;
    GoToRandomWaypoint();
  }
  if (distance() <= kCatchDistance) {
    find = true;
    agent->Stop();
    agent->SetEnabled(false);
  }
}

void Chaser::CatchReaction() {
  onet = true;
  if (plat::SceneObject* controls = ctrui.get()) controls->SetActiveFlag(false);
  FaceAtCatch();
  if (plat::SceneObject* body = object().Child(0))
    if (auto* animation = body->Get<plat::anim::StateAnimation>()) animation->Play("scream");
  SoundManager::PlayShared("ghawta");
  StartRoutine(CatchSequence());
}

}  // namespace creatures
