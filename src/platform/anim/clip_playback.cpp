/*
 * Picks a clip each frame from the controller's state or the mover's speed, advances it and turns
 * the pose into node and joint matrices. `to_` is the clip playing, `from_` the one fading out,
 * and `weight_` the share of `to_` in the blend. OnAfterFrame sets the order: Resolve must succeed
 * first, since the later steps use the model without checking it, and Evaluate comes last, when
 * times and weight are final.
 */
#include "platform/anim/clip_playback.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/state_animation.h"
#include "platform/core/engine.h"
#include "platform/nav/nav.h"
#include "platform/render/scene_render.h"

namespace plat::anim {
namespace {

AutoRegister<ClipPlayback> registered("ClipPlayback");

template <class T>
T* NearestUp(SceneObject& o) {
  for (SceneObject* s = &o; s; s = s->parent())
    if (T* t = s->Get<T>()) return t;
  return nullptr;
}

bool IsLocomotion(const std::string& state) {
  return state.empty() || state == "idle" || state == "walk" || state == "run";
}

const std::string kNone;

}  // namespace

const std::string& ClipPlayback::clip() const {
  if (!model_ || to_.clip < 0) return kNone;
  return model_->clips[static_cast<size_t>(to_.clip)].name;
}

// After a mesh change the matrices are empty until the next Evaluate, so the size test keeps a
// model with nodes from being drawn with them.
bool ClipPlayback::posed(const render::ModelData& model) const {
  return model_.get() == &model && world_.size() == model.nodes.size();
}

// The model comes from the object's MeshVisual (again if scene code changes its mesh); the
// controller and the mover are found once.
bool ClipPlayback::Resolve() {
  auto* visual = object().Get<MeshVisual>();
  const std::string& path = visual ? visual->mesh : kNone;
  // The path is remembered even if loading fails, so a bad path is tried once and not every frame.
  if (path != modelPath_) {
    modelPath_ = path;
    model_ = render::IsModelPath(path) ? render::LoadModel(path) : nullptr;
    // Clip numbers index the old model's clips and would mean nothing in the new one.
    from_ = to_ = Track{};
    weight_ = 1;
    world_.clear();
    skin_.clear();
  }
  if (!resolved_) {
    controller_ = NearestUp<StateAnimation>(object());
    mover_ = NearestUp<nav::NavAgent>(object());
    resolved_ = true;
  }
  return model_ != nullptr;
}

ClipPlayback::Choice ClipPlayback::Locomotion(float speed) const {
  Choice c;
  float authored = 1;
  if (speed < stillBelow) {
    c.clip = model_->FindClip("idle");
  } else if (speed < (walkSpeed + runSpeed) / 2 || model_->FindClip("run") < 0) {
    // With the default speeds the middle is 2.5: a speed of 2 plays "walk" at rate 1.33, and 3
    // plays "run" at 0.86. A model without "run" walks at every higher speed.
    c.clip = model_->FindClip("walk");
    authored = walkSpeed;
  } else {
    c.clip = model_->FindClip("run");
    authored = runSpeed;
  }
  if (c.clip < 0)
    c.clip = model_->FindClip("idle");
  else if (speed >= stillBelow && authored > 0)
    c.rate = speed / authored;
  return c;
}

ClipPlayback::Choice ClipPlayback::Choose() {
  StateAnimation* controller = controller_.get();
  std::string state = controller ? controller->currentState() : kNone;
  float stateTime = controller ? controller->stateTime() : 0;
  // A state time that runs backwards, say from 1.2 to 0.1, means the same state was entered again,
  // so its clip must start over.
  bool restarted = state != lastState_ || stateTime < lastStateTime_;
  lastState_ = state;
  lastStateTime_ = stateTime;
  // A state that names no clip of the model falls through to the choice by speed.
  if (!IsLocomotion(state))
    if (int clip = model_->FindClip(state); clip >= 0) return Choice{clip, 1, false, restarted};
  nav::NavAgent* mover = mover_.get();
  Vec3 v = mover && mover->enabled() ? mover->velocity() : Vec3{};
  return Locomotion(std::sqrt(v.x * v.x + v.z * v.z));
}

void ClipPlayback::Switch(const Choice& c) {
  if (c.clip == to_.clip && !c.restart) {
    to_.rate = c.rate;
    return;
  }
  Track next{c.clip, 0, c.rate, c.loop};
  // Walk and run cycles swap at the same phase, so the feet stay in step.
  if (c.loop && to_.loop && to_.clip >= 0 && c.clip >= 0) {
    float from = model_->clips[static_cast<size_t>(to_.clip)].duration;
    float into = model_->clips[static_cast<size_t>(c.clip)].duration;
    // At 0.25 s of a 1 s walk, a 0.8 s run starts at 0.2 s.
    if (from > 0) next.time = to_.time / from * into;
  }
  from_ = to_;
  to_ = next;
  weight_ = fade > 0 ? 0 : 1;
}

void ClipPlayback::Advance(Track& t, float dt) const {
  if (t.clip < 0) return;
  float length = model_->clips[static_cast<size_t>(t.clip)].duration;
  t.time += dt * t.rate;
  if (t.loop && length > 0) t.time = std::fmod(t.time, length);
  // Holds a clip that does not loop at its last pose.
  t.time = std::clamp(t.time, 0.0f, length);
}

void ClipPlayback::Evaluate() {
  // Local poses are scratch, shared by every playback (main thread only): only the matrices are
  // kept, so a hundred creatures' poses stay small enough for the cache.
  static render::Pose pose, fromPose;
  // The scratch pose still holds what the last playback left, so it is reset before sampling;
  // without a clip the rest pose stays.
  render::RestPose(*model_, pose);
  if (to_.clip >= 0)
    render::SampleClip(model_->clips[static_cast<size_t>(to_.clip)], to_.time, pose);
  if (weight_ < 1) {
    render::RestPose(*model_, fromPose);
    if (from_.clip >= 0)
      render::SampleClip(model_->clips[static_cast<size_t>(from_.clip)], from_.time, fromPose);
    render::BlendPose(fromPose, pose, weight_);
    // The blend is left in `fromPose`; swapping moves it to `pose` without a copy.
    std::swap(pose, fromPose);
  }
  render::PoseMatrices(*model_, pose, world_, skin_);
}

void ClipPlayback::OnAfterFrame() {
  if (!Resolve()) return;
  float dt = engine().scaledFrameTime();
  Switch(Choose());
  Advance(to_, dt);
  Advance(from_, dt);
  // With a fade of 0.25 s and frames of 0.05 s the weight grows by 0.2 a frame, so the fade takes
  // about five frames.
  if (weight_ < 1) weight_ = fade > 0 ? std::min(1.0f, weight_ + dt / fade) : 1.0f;
  Evaluate();
}

void ClipPlayback::Describe(TypeBuilder<ClipPlayback>& t) {
  t.field(&ClipPlayback::walkSpeed, "walkSpeed");
  t.field(&ClipPlayback::runSpeed, "runSpeed");
  t.field(&ClipPlayback::fade, "fade");
  t.field(&ClipPlayback::stillBelow, "stillBelow");
  t.property("clip", [](const ClipPlayback& p) { return p.clip(); });
  t.property("rate", [](const ClipPlayback& p) { return p.rate(); });
  t.property("clipTime", [](const ClipPlayback& p) { return p.clipTime(); });
  t.property("fadeWeight", [](const ClipPlayback& p) { return p.fadeWeight(); });
}

}  // namespace plat::anim
