// Model files: the input is read as a .glb, and a read that succeeds is posed with every clip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/model.h"
#include "platform/render/model_pose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::render::ModelData model;
  std::string error;
  if (!plat::render::ReadGlb(data, size, model, error)) return 0;
  plat::render::Pose pose;
  std::vector<plat::render::Mat4> world, skin;
  for (const plat::render::ModelClip& clip : model.clips)
    for (float t : {-1.0f, 0.0f, clip.duration * 0.37f, clip.duration + 1}) {
      plat::render::RestPose(model, pose);
      plat::render::SampleClip(clip, t, pose);
      plat::render::PoseMatrices(model, pose, world, skin);
    }
  return 0;
}
