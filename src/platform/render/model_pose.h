// Posing a model's nodes: rest pose, clip sampling, cross-fades and the matrices the skinning
// shader takes. Plain CPU work, so headless runs and tests see the same poses as the renderer.
#pragma once

#include <vector>

#include "platform/render/model.h"

namespace plat::render {

struct NodePose {
  Vec3 translation;
  Quat rotation;
  Vec3 scale{1, 1, 1};
};
using Pose = std::vector<NodePose>;  // one per model node

void RestPose(const ModelData& model, Pose& out);
// Sets the nodes the clip drives to their values at `time` (clamped to the clip's keys); other
// nodes keep what `pose` held. Rotations between keys are normalised linear blends. Start from
// the rest pose: channels that only hold a node's rest value were left out at load.
void SampleClip(const ModelClip& clip, float time, Pose& pose);
// Moves `a` the fraction `w` (0..1) of the way to `b`, node by node.
void BlendPose(Pose& a, const Pose& b, float w);
// Model-space matrix of every node, and the skin's joint matrices (joint world x inverse bind).
void PoseMatrices(const ModelData& model, const Pose& pose, std::vector<Mat4>& world,
                  std::vector<Mat4>& skin);

}  // namespace plat::render
