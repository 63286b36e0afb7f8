// What both creature classes share: roaming between the toy slots on the navigation mesh, chasing
// a player who comes near, giving up when the player gets away, and the catch. The classes differ
// only in what the catch sets off (FaceAtCatch, CatchSequence).
//
// Distances are straight 3D lines between the creature's and the player's object positions,
// computed and compared in float (the thresholds land where the float values put them).
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/nav/nav.h"

namespace creatures {

inline constexpr float kSightDistance = 45.0f;    // strictly closer: seen
inline constexpr float kGiveUpDistance = 65.0f;   // strictly farther: lost
inline constexpr float kCatchDistance = 7.0f;     // this close or closer: caught
inline constexpr float kArrivalRemaining = 0.2f;  // strictly less path left: arrived

class Chaser : public plat::Component {
 public:
  // Declared in this order on both classes; scene data and dumps use the names in DescribeChase.
  plat::Ref<plat::nav::NavAgent> agent;  // "ag": the creature's own agent, found at first run
  plat::ObjectRef ctrui;                 // on-screen controls, hidden at the catch
  plat::ObjectRef losepanel;             // shown by the catch sequence
  plat::ObjectRef waypointParent;        // "t": the toy hunt's objective object
  plat::ObjectRef player;                // "p": the object tagged "Player"
  bool chasing = false;                  // "follo"
  bool caught = false;                   // "find": caught the player
  bool catchReacted = false;             // "onet": the catch reaction has run

  void OnFirstRun() override;
  void OnFrame() override;

 protected:
  // After the controls are hidden and before the scream.
  virtual void FaceAtCatch() {}
  virtual plat::Routine CatchSequence() = 0;
  // Extra set-up once the player is known.
  virtual void FoundPlayer(plat::SceneObject& /*player*/) {}

  void GoToRandomWaypoint();

  template <class T>
  static void DescribeChase(plat::TypeBuilder<T>& b) {
    b.template field<plat::Ref<plat::nav::NavAgent>>(&T::agent, "ag");
    b.template field<plat::ObjectRef>(&T::ctrui, "ctrui");
    b.template field<plat::ObjectRef>(&T::losepanel, "losepanel");
    b.template field<plat::ObjectRef>(&T::waypointParent, "t");
    b.template field<plat::ObjectRef>(&T::player, "p");
    b.template field<bool>(&T::chasing, "follo");
    b.template field<bool>(&T::caught, "find");
    b.template field<bool>(&T::catchReacted, "onet");
  }

 private:
  void ChaseStep();
  void CatchReaction();
};

}  // namespace creatures
