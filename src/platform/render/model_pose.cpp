/*
 * Turns clip time into node poses and node poses into matrices. A caller fills a pose with the
 * rest pose, lets a clip overwrite the nodes it drives, may blend in a second pose, and finally
 * multiplies local transforms down the node tree. Each step works on the caller's vectors and no
 * state is kept between calls. Nodes are matched by index throughout, so a pose belongs to the
 * model whose rest pose sized it.
 */
#include "platform/render/model_pose.h"

#include <algorithm>
#include <cmath>

namespace plat::render {
namespace {

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

// Normalised linear blend along the shorter arc.
Quat Nlerp(Quat a, Quat b, float t) {
  // The quaternions q and -q are the same rotation. A negative dot product means `b` is stored on
  // the far side, so its sign is flipped before blending; otherwise the blend would turn the long
  // way round.
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float s = d < 0 ? -1.0f : 1.0f;
  Quat q{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
         a.w + (s * b.w - a.w) * t};
  return q.Normalized();
}

// The key values of key `k` (cubic splines keep in-tangent, value, out-tangent per key).
const float* KeyValue(const float* values, const ClipChannel& ch, size_t k, size_t width,
                      int part) {
  // With four floats a key, key 2 of a linear channel starts at offset + 8. In a cubic channel
  // each key takes twelve floats, so the value (part 1) of key 2 starts at offset + (2 * 3 + 1) *
  // 4 = offset + 28.
  bool cubic = ch.interpolation == ClipChannel::Interpolation::CubicSpline;
  return values + ch.offset + (cubic ? (k * 3 + static_cast<size_t>(part)) * width : k * width);
}

// Where a time falls among a timeline's keys.
struct KeySpan {
  size_t k0 = 0, k1 = 0;  // k0 == k1: hold that key
  float u = 0;            // 0..1 from k0 to k1
  float span = 0;         // seconds from k0 to k1
};

KeySpan Locate(const std::vector<float>& t, float time) {
  // Finds the first key strictly later than `time`. With keys 0, 0.5 and 1 and time 0.75 that is
  // key 2, giving k0 = 1, k1 = 2, span 0.5 and u 0.5.
  auto next = std::upper_bound(t.begin(), t.end(), time);
  KeySpan at;
  // Before the first key or from the last one on, the end key is held. An empty timeline also
  // lands here with next == begin, and testing begin first keeps size() - 1 from wrapping round.
  if (next == t.begin() || next == t.end()) {
    at.k0 = at.k1 = next == t.begin() ? 0 : t.size() - 1;
    return at;
  }
  at.k1 = static_cast<size_t>(next - t.begin());
  at.k0 = at.k1 - 1;
  at.span = t[at.k1] - t[at.k0];
  at.u = at.span > 0 ? (time - t[at.k0]) / at.span : 0;
  return at;
}

void Sample(const float* values, const ClipChannel& ch, const KeySpan& at, size_t width,
            float* out) {
  // Part 1 is the value in a cubic key; KeyValue ignores the part for other interpolations.
  const float* a = KeyValue(values, ch, at.k0, width, 1);
  if (at.k0 == at.k1 || ch.interpolation == ClipChannel::Interpolation::Step) {
    std::copy_n(a, width, out);
    return;
  }
  const float* b = KeyValue(values, ch, at.k1, width, 1);
  const float u = at.u;
  if (ch.interpolation == ClipChannel::Interpolation::Linear) {
    // Rotations are blended component by component here too, so the result may not be unit length;
    // SampleClip normalises it.
    for (size_t i = 0; i < width; ++i) out[i] = a[i] + (b[i] - a[i]) * u;
    return;
  }
  // Cubic Hermite: tangents are per second, so they scale with the key span.
  const float* outTan = KeyValue(values, ch, at.k0, width, 2);
  const float* inTan = KeyValue(values, ch, at.k1, width, 0);
  float u2 = u * u, u3 = u2 * u;
  // The Hermite weights. At u = 0 only h00 is 1, and at u = 1 only h01, so the curve passes
  // through both keys. At u = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
  float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  for (size_t i = 0; i < width; ++i)
    out[i] = h00 * a[i] + h10 * at.span * outTan[i] + h01 * b[i] + h11 * at.span * inTan[i];
}

}  // namespace

void RestPose(const ModelData& model, Pose& out) {
  out.resize(model.nodes.size());
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelNode& n = model.nodes[i];
    out[i] = {n.translation, n.rotation, n.scale};
  }
}

void SampleClip(const ModelClip& clip, float time, Pose& pose) {
  // Few timelines a clip (often one): their spans live on the stack.
  constexpr size_t kSpans = 8;
  KeySpan spans[kSpans];
  // Timelines past the eighth are not cached; the loop below locates them again for each channel
  // that uses them.
  size_t located = std::min(clip.timelines.size(), kSpans);
  for (size_t i = 0; i < located; ++i) spans[i] = Locate(clip.timelines[i], time);
  for (const ClipChannel& ch : clip.channels) {
    // Channels for nodes the pose does not have are skipped, so a shorter pose is never written
    // past its end.
    if (ch.node < 0 || static_cast<size_t>(ch.node) >= pose.size()) continue;
    KeySpan at;  // key 0 for a constant channel
    if (ch.timeline >= 0) {
      size_t line = static_cast<size_t>(ch.timeline);
      at = line < located ? spans[line] : Locate(clip.timelines[line], time);
    }
    NodePose& p = pose[static_cast<size_t>(ch.node)];
    float v[4];
    switch (ch.path) {
      case ClipChannel::Path::Translation:
        Sample(clip.values.data(), ch, at, 3, v);
        p.translation = {v[0], v[1], v[2]};
        break;
      case ClipChannel::Path::Scale:
        Sample(clip.values.data(), ch, at, 3, v);
        p.scale = {v[0], v[1], v[2]};
        break;
      case ClipChannel::Path::Rotation:
        Sample(clip.values.data(), ch, at, 4, v);
        p.rotation = Quat{v[0], v[1], v[2], v[3]}.Normalized();
        break;
    }
  }
}

void BlendPose(Pose& a, const Pose& b, float w) {
  // Nodes only one of the poses has are left alone: the surplus in `a` keeps its values.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    a[i].translation = Lerp(a[i].translation, b[i].translation, w);
    a[i].rotation = Nlerp(a[i].rotation, b[i].rotation, w);
    a[i].scale = Lerp(a[i].scale, b[i].scale, w);
  }
}

void PoseMatrices(const ModelData& model, const Pose& pose, std::vector<Mat4>& world,
                  std::vector<Mat4>& skin) {
  size_t n = std::min(model.nodes.size(), pose.size());
  world.resize(model.nodes.size());
  for (size_t i = 0; i < n; ++i) {
    Mat4 local = Mat4::FromTrs(pose[i].translation, pose[i].rotation, pose[i].scale);
    int parent = model.nodes[i].parent;
    // Parents come first, so their world matrix is ready.
    world[i] = parent >= 0 ? world[static_cast<size_t>(parent)] * local : local;
  }
  // The inverse bind matrix takes a vertex from model space into the joint's own space, and the
  // joint's world matrix carries it to the posed place. A model without joints gets an empty list.
  skin.resize(model.joints.size());
  for (size_t j = 0; j < model.joints.size(); ++j)
    skin[j] = world[static_cast<size_t>(model.joints[j])] * model.inverseBind[j];
}

}  // namespace plat::render
