/*
 * Plays one named state at a time by sampling its curves into the object's local position, Euler
 * angles and scale. Play stores the state's name, resets the time and captures the object's pose
 * as the base, then applies the first pose at once. OnFrame advances the time by scaled frame time
 * and calls Apply again. The current state is kept by name and looked up on each use, so no
 * pointer into the states list survives between frames.
 */
#include "platform/anim/state_animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace plat::anim {

// With no positive duration the longest curve decides: ends at 0.3 and 1.2 give 1.2. The result is
// never below 0.
float AnimState::Length() const {
  if (duration > 0) return duration;
  float end = 0;
  for (const AnimationCurve* c :
       {&positionX, &positionY, &positionZ, &eulerX, &eulerY, &eulerZ, &scaleX, &scaleY, &scaleZ})
    end = std::max(end, c->EndTime());
  return end;
}

void AnimState::Describe(TypeBuilder<AnimState>& t) {
  t.field(&AnimState::name, "name");
  t.field(&AnimState::duration, "duration");
  t.field(&AnimState::loop, "loop");
  t.field(&AnimState::relative, "relative");
  t.field(&AnimState::speed, "speed");
  t.field(&AnimState::positionX, "positionX");
  t.field(&AnimState::positionY, "positionY");
  t.field(&AnimState::positionZ, "positionZ");
  t.field(&AnimState::eulerX, "eulerX");
  t.field(&AnimState::eulerY, "eulerY");
  t.field(&AnimState::eulerZ, "eulerZ");
  t.field(&AnimState::scaleX, "scaleX");
  t.field(&AnimState::scaleY, "scaleY");
  t.field(&AnimState::scaleZ, "scaleZ");
}

// With duplicate names the first in the list wins. The pointer aims into `states` and is good only
// until that list changes.
const AnimState* StateAnimation::Find(const std::string& name) const {
  for (const AnimState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

bool StateAnimation::Play(const std::string& name) {
  const AnimState* s = Find(name);
  if (!s) return false;
  current_ = name;
  playing_ = true;
  time_ = 0;
  SceneObject& o = object();
  // The base must be read before Apply moves the object. Replaying a relative state takes the pose
  // of that moment as its new base.
  basePosition_ = o.localPosition();
  baseEuler_ = o.localEuler();
  baseScale_ = o.localScale();
  Apply(*s);
  return true;
}

bool StateAnimation::finished() const {
  const AnimState* s = playing_ ? Find(current_) : nullptr;
  // OnFrame clamps the time to exactly the length, so >= is met at the end. A non-looping state of
  // length 0 is finished as soon as it is played.
  return s && !s->loop && time_ >= s->Length();
}

void StateAnimation::OnCreated() {
  if (!initialState.empty()) Play(initialState);
}

void StateAnimation::OnFrame() {
  // Nothing played yet: not even a state without a name runs (the current name is empty then).
  if (!playing_) return;
  const AnimState* s = Find(current_);
  // If the state was removed or renamed meanwhile, the pose and the time stay as they are.
  if (!s) return;
  float length = s->Length();
  time_ += engine().scaledFrameTime() * s->speed;
  if (time_ < 0) time_ = 0;
  // With length 2, a time of 2.2 wraps to 0.2. A loop of length 0 must skip fmod, which would give
  // NaN, and is held at 0 below.
  if (s->loop && length > 0)
    time_ = std::fmod(time_, length);
  else if (time_ > length)
    time_ = length;
  Apply(*s);
}

void StateAnimation::Apply(const AnimState& state) {
  const AnimState* s = &state;
  SceneObject& o = object();
  // Relative values add to the captured base, not to the present pose, so they do not pile up:
  // base 2 and value 0.6 give 2.6 on every frame.
  auto drive = [&](const AnimationCurve& c, float base, float now) {
    if (c.empty()) return now;
    float v = c.Evaluate(time_);
    return s->relative ? base + v : v;
  };
  // A group without any keyed curve is not written at all, which leaves it free for other code to
  // set.
  const bool moves = !s->positionX.empty() || !s->positionY.empty() || !s->positionZ.empty();
  const bool turns = !s->eulerX.empty() || !s->eulerY.empty() || !s->eulerZ.empty();
  const bool scales = !s->scaleX.empty() || !s->scaleY.empty() || !s->scaleZ.empty();
  if (moves) {
    Vec3 p = o.localPosition();
    o.SetLocalPosition({drive(s->positionX, basePosition_.x, p.x),
                        drive(s->positionY, basePosition_.y, p.y),
                        drive(s->positionZ, basePosition_.z, p.z)});
  }
  if (turns) {
    // Undriven angles keep the values they had when the state began, so read-back wrapping of
    // the Euler angles cannot creep in.
    o.SetLocalEuler({drive(s->eulerX, baseEuler_.x, baseEuler_.x),
                     drive(s->eulerY, baseEuler_.y, baseEuler_.y),
                     drive(s->eulerZ, baseEuler_.z, baseEuler_.z)});
  }
  if (scales) {
    Vec3 k = o.localScale();
    o.SetLocalScale({drive(s->scaleX, baseScale_.x, k.x), drive(s->scaleY, baseScale_.y, k.y),
                     drive(s->scaleZ, baseScale_.z, k.z)});
  }
}

void StateAnimation::Describe(TypeBuilder<StateAnimation>& t) {
  t.field(&StateAnimation::states, "states");
  t.field(&StateAnimation::initialState, "initialState");
  t.property("currentState", [](const StateAnimation& a) { return a.currentState(); });
  t.property("stateTime", [](const StateAnimation& a) { return a.stateTime(); });
  t.property("finished", [](const StateAnimation& a) { return a.finished(); });
  t.op(&StateAnimation::PlayByName, "Play");
}

static AutoRegister<StateAnimation> registered("StateAnimation");

}  // namespace plat::anim
