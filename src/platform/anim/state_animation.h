// Named animation states that drive an object's local transform with curves.
//
// Scene data:
//   {"type": "StateAnimation", "initialState": "idle", "states": [
//     {"name": "idle", "loop": true, "duration": 2},
//     {"name": "scream", "duration": 1.2, "relative": true,
//      "positionZ": [{"time": 0, "value": 0}, {"time": 0.3, "value": 0.6}],
//      "eulerY": [...], "scaleX": [...]}]}
// A state's curves that have keys set their local component (position x/y/z, Euler angles x/y/z in
// degrees, scale x/y/z); the others are left alone. With "relative" the curve values are added
// to the pose the object had when the state began. Time runs by scaled dt in the every-frame step;
// a looping state wraps at its duration, another holds its last pose at the end.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace plat::anim {

struct AnimState {
  std::string name;
  float duration = 0;  // seconds; 0 or less: the latest curve end
  bool loop = false;
  bool relative = false;
  float speed = 1;  // playback rate
  AnimationCurve positionX, positionY, positionZ;
  AnimationCurve eulerX, eulerY, eulerZ;
  AnimationCurve scaleX, scaleY, scaleZ;

  float Length() const;
  static void Describe(TypeBuilder<AnimState>& t);
};

class StateAnimation : public Component {
 public:
  std::vector<AnimState> states;
  std::string initialState;  // played when the component is first enabled; empty: none

  // Starts the named state from its beginning (again, if it is playing). An unknown name changes
  // nothing and returns false.
  bool Play(const std::string& name);
  bool HasState(const std::string& name) const { return Find(name) != nullptr; }
  // "" before any state was played.
  const std::string& currentState() const { return current_; }
  float stateTime() const { return time_; }
  // The current state reached its end (never for a looping state).
  bool finished() const;

  void OnCreated() override;
  void OnFrame() override;
  static void Describe(TypeBuilder<StateAnimation>& t);

 private:
  const AnimState* Find(const std::string& name) const;
  void PlayByName(std::string name) { Play(name); }
  void Apply(const AnimState& state);  // the current state
  std::string current_;
  bool playing_ = false;  // a state was played
  float time_ = 0;
  Vec3 basePosition_, baseEuler_, baseScale_{1, 1, 1};
};

}  // namespace plat::anim
