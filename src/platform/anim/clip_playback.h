// Plays a model file's clips on the object that shows it (a MeshVisual naming a ".glb"), and keeps
// the pose the renderer skins the model with. Headless runs pose it the same way.
//
// Scene data:
//   {"type": "ClipPlayback", "walkSpeed": 1.4, "runSpeed": 3.2, "fade": 0.25, "stillBelow": 0.1}
// The clip follows the nearest StateAnimation on this object or an ancestor (the controller) and
// the nearest NavAgent on this object or an ancestor (the mover). While the controller's state is
// "", "idle", "walk" or "run", the mover's ground speed picks "idle" (below stillBelow), "walk" or
// "run" (above the middle of the two authored speeds), played at speed / authored speed so feet
// keep to the ground; any other state that names a clip of the file ("scream") plays that clip
// from its start each time the state starts, at rate 1, holding its last pose. Each change of clip
// cross-fades over `fade` seconds; walk and run swap at the same phase of their cycles. Time runs
// by scaled dt in the after-every-frame step, after the agents moved.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/render/model_pose.h"

namespace plat::nav {
class NavAgent;
}

namespace plat::anim {

class StateAnimation;

class ClipPlayback : public Component {
 public:
  float walkSpeed = 1.5f;   // ground speed of "walk" at rate 1, units/s
  float runSpeed = 3.5f;    // ground speed of "run" at rate 1, units/s
  float fade = 0.25f;       // cross-fade, seconds
  float stillBelow = 0.1f;  // speeds under this play "idle", units/s

  // The clip playing (or fading in); "" when none.
  const std::string& clip() const;
  float rate() const { return to_.rate; }
  float clipTime() const { return to_.time; }
  float fadeWeight() const { return weight_; }
  // The pose below belongs to this model (the renderer draws the rest pose otherwise).
  bool posed(const render::ModelData& model) const;
  const std::vector<render::Mat4>& nodeMatrices() const { return world_; }
  const std::vector<render::Mat4>& jointMatrices() const { return skin_; }

  void OnAfterFrame() override;
  static void Describe(TypeBuilder<ClipPlayback>& t);

 private:
  struct Track {
    int clip = -1;  // -1: the rest pose
    float time = 0;
    float rate = 1;
    bool loop = true;
  };
  struct Choice {
    int clip = -1;
    float rate = 1;
    bool loop = true;
    bool restart = false;
  };
  bool Resolve();
  Choice Choose();
  Choice Locomotion(float speed) const;
  void Switch(const Choice& c);
  void Advance(Track& t, float dt) const;
  void Evaluate();

  render::Model model_;
  std::string modelPath_;
  Ref<StateAnimation> controller_;
  Ref<nav::NavAgent> mover_;
  bool resolved_ = false;
  std::string lastState_;
  float lastStateTime_ = 0;
  Track from_, to_;
  float weight_ = 1;
  std::vector<render::Mat4> world_, skin_;
};

}  // namespace plat::anim
