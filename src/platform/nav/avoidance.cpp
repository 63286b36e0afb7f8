#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/nav/avoidance_internal.h"

namespace plat::nav::detail {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kMaxDivs = 32;
constexpr int kMaxRings = VelocitySampler::kMaxRings;
constexpr int kMaxPattern = kMaxDivs * kMaxRings + 1;

float DistanceToSegmentSquared(float x, float z, float px, float pz, float qx, float qz) {
  const float dx = qx - px, dz = qz - pz;
  const float d = dx * dx + dz * dz;
  float t = dx * (x - px) + dz * (z - pz);
  if (d > 0) t /= d;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = px + t * dx - x, ez = pz + t * dz - z;
  return ex * ex + ez * ez;
}

}  // namespace

VelocitySampler::VelocitySampler(const AvoidanceSettings& settings) : settings_(settings) {
  settings_.divs = std::clamp(settings_.divs, 1, kMaxDivs);
  settings_.rings = std::clamp(settings_.rings, 1, kMaxRings);
  const float step = (1.0f / static_cast<float>(settings_.divs)) * kPi * 2;
  cosDiv_ = std::cos(step);
  sinDiv_ = std::sin(step);
  cosHalf_ = std::cos(step * 0.5f);
  invHorizTime_ = 1.0f / settings_.horizTime;
  sinHalf_ = std::sin(step * 0.5f);
  for (int j = 0; j < settings_.rings; ++j)
    ringScale_[j] = static_cast<float>(settings_.rings - j) / static_cast<float>(settings_.rings);
}

void VelocitySampler::Begin(const float* pos, float radius, const float* vel, const float* dvel) {
  std::copy_n(pos, 3, pos_);
  std::copy_n(vel, 3, vel_);
  std::copy_n(dvel, 3, dvel_);
  radius_ = radius;
  ncircles_ = nsegments_ = 0;
}

void VelocitySampler::AddCircle(const float* pos, float radius, const float* vel,
                                const float* dvel) {
  if (ncircles_ >= kMaxCircles) return;
  Circle& c = circles_[ncircles_++];
  c.sx = pos[0] - pos_[0];
  c.sz = pos[2] - pos_[2];
  const float r = radius_ + radius;
  c.c = c.sx * c.sx + c.sz * c.sz - r * r;
  c.vx = vel[0];
  c.vz = vel[2];
  // The side to pass on: from the direction to the neighbour (in 3D, as the height counts) and
  // how the desired velocities differ.
  const float dy = pos[1] - pos_[1];
  const float len = std::sqrt(c.sx * c.sx + dy * dy + c.sz * c.sz);
  const float inv = len > 0 ? 1.0f / len : 0.0f;
  c.dpx = c.sx * inv;
  c.dpz = c.sz * inv;
  const float dvx = dvel[0] - dvel_[0], dvz = dvel[2] - dvel_[2];
  if (dvx * c.dpz - c.dpx * dvz < 0.01f) {
    c.npx = -c.dpz;
    c.npz = c.dpx;
  } else {
    c.npx = c.dpz;
    c.npz = -c.dpx;
  }
}

void VelocitySampler::AddSegment(const float* p, const float* q) {
  if (nsegments_ >= kMaxSegments) return;
  Segment& s = segments_[nsegments_++];
  s.px = p[0];
  s.pz = p[2];
  s.vx = q[0] - p[0];
  s.vz = q[2] - p[2];
  s.wx = pos_[0] - p[0];
  s.wz = pos_[2] - p[2];
  s.vw = s.vz * s.wx - s.vx * s.wz;
  s.touch = DistanceToSegmentSquared(pos_[0], pos_[2], p[0], p[2], q[0], q[2]) < 0.01f * 0.01f;
}

// The score of velocity (vx, vz); minPenalty when it cannot beat that.
float VelocitySampler::Penalty(float vx, float vz, float minPenalty) const {
  const AvoidanceSettings& k = settings_;
  const float ddx = vx - dvel_[0], ddz = vz - dvel_[2], cdx = vx - vel_[0], cdz = vz - vel_[2];
  const float vpen = k.weightDesVel * (std::sqrt(ddx * ddx + ddz * ddz) * invVmax_);
  const float vcpen = k.weightCurVel * (std::sqrt(cdx * cdx + cdz * cdz) * invVmax_);
  // A hit sooner than this cannot beat the best score so far.
  const float minPen = minPenalty - vpen - vcpen;
  const float threshold = (k.weightToi / minPen - 0.1f) * k.horizTime;
  if (threshold - k.horizTime > -FLT_EPSILON) return minPenalty;
  float tmin = k.horizTime, side = 0;
  const float twiceX = 2 * vx - vel_[0], twiceZ = 2 * vz - vel_[2];  // less the agent's own
  for (int i = 0; i < ncircles_; ++i) {
    const Circle& c = circles_[i];
    // Reciprocal: each side takes half the turn. The velocities are taken off one after the
    // other, as Detour does (the rounding then agrees).
    const float ax = twiceX - c.vx, az = twiceZ - c.vz;
    side +=
        std::clamp(std::min((c.dpx * ax + c.dpz * az) * 0.5f + 0.5f, (c.npx * ax + c.npz * az) * 2),
                   0.0f, 1.0f);
    float a = ax * ax + az * az;
    if (a < 0.0001f) continue;  // not moving
    const float b = ax * c.sx + az * c.sz;
    const float d = b * b - a * c.c;
    if (d < 0.0f) continue;
    a = 1.0f / a;
    const float rd = std::sqrt(d);
    float hit = (b - rd) * a;
    if (hit < 0.0f && (b + rd) * a > 0.0f) hit = -hit * 0.5f;  // overlapping: avoid more
    if (hit >= 0.0f && hit < tmin) {
      tmin = hit;
      if (tmin < threshold) return minPenalty;
    }
  }
  for (int i = 0; i < nsegments_; ++i) {
    const Segment& s = segments_[i];
    float hit = 0;
    if (s.touch) {
      // Standing on it: heading away from the wall is free, towards it an immediate hit.
      if (-s.vz * vx + s.vx * vz < 0.0f) continue;
    } else {
      float d = vz * s.vx - vx * s.vz;
      if (std::fabs(d) < 1e-6f) continue;
      d = 1.0f / d;
      hit = s.vw * d;
      if (hit < 0 || hit > 1) continue;
      const float along = (vz * s.wx - vx * s.wz) * d;
      if (along < 0 || along > 1) continue;
    }
    hit *= 2.0f;  // walls count less than agents
    if (hit < tmin) {
      tmin = hit;
      if (tmin < threshold) return minPenalty;
    }
  }
  if (ncircles_) side /= static_cast<float>(ncircles_);
  const float spen = k.weightSide * side;
  const float tpen = k.weightToi * (1.0f / (0.1f + tmin * invHorizTime_));
  return vpen + vcpen + spen + tpen;
}

// Unit offsets: the centre, then per ring (outermost first, every other ring turned half a step)
// points alternately right and left of the desired direction.
int VelocitySampler::BuildPattern(float* pattern) const {
  const int nd = settings_.divs, nr = settings_.rings;
  float dir[2] = {dvel_[0], dvel_[2]};
  const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
  if (len != 0) {
    // Scaled by the reciprocal, as Detour normalises: dividing rounds differently, and a sample
    // at the edge of a wall or of the speed limit then lands on the other side of it.
    const float inv = 1.0f / len;
    dir[0] *= inv;
    dir[1] *= inv;
  }
  const float turned[2] = {dir[0] * cosHalf_ - dir[1] * sinHalf_,
                           dir[0] * sinHalf_ + dir[1] * cosHalf_};
  int n = 0;
  pattern[n * 2] = pattern[n * 2 + 1] = 0;
  ++n;
  for (int j = 0; j < nr; ++j) {
    const float r = ringScale_[j];
    const float* base = (j % 2) ? turned : dir;
    float rx = base[0] * r, rz = base[1] * r;  // the last points right and left
    float lx = rx, lz = rz;
    pattern[n * 2] = rx;
    pattern[n * 2 + 1] = rz;
    ++n;
    for (int i = 1; i < nd - 1; i += 2) {
      const float nrx = rx * cosDiv_ + rz * sinDiv_, nrz = -rx * sinDiv_ + rz * cosDiv_;
      const float nlx = lx * cosDiv_ - lz * sinDiv_, nlz = lx * sinDiv_ + lz * cosDiv_;
      pattern[n * 2] = rx = nrx;
      pattern[n * 2 + 1] = rz = nrz;
      pattern[n * 2 + 2] = lx = nlx;
      pattern[n * 2 + 3] = lz = nlz;
      n += 2;
    }
    if ((nd & 1) == 0) {
      pattern[n * 2] = lx * cosDiv_ - lz * sinDiv_;
      pattern[n * 2 + 1] = lx * sinDiv_ + lz * cosDiv_;
      ++n;
    }
  }
  return n;
}

void VelocitySampler::Choose(float vmax, float* nvel) {
  invVmax_ = vmax > 0 ? 1.0f / vmax : FLT_MAX;
  float pattern[kMaxPattern * 2];
  const int n = BuildPattern(pattern);
  float spread = vmax * (1.0f - settings_.velBias);
  float best[2] = {dvel_[0] * settings_.velBias, dvel_[2] * settings_.velBias};
  const float limit = (vmax + 0.001f) * (vmax + 0.001f);
  for (int k = 0; k < settings_.depth; ++k) {
    float minPenalty = FLT_MAX;
    float chosen[2] = {0, 0};
    for (int i = 0; i < n; ++i) {
      const float vx = best[0] + pattern[i * 2] * spread;
      const float vz = best[1] + pattern[i * 2 + 1] * spread;
      if (vx * vx + vz * vz > limit) continue;
      const float penalty = Penalty(vx, vz, minPenalty);
      if (penalty < minPenalty) {
        minPenalty = penalty;
        chosen[0] = vx;
        chosen[1] = vz;
      }
    }
    best[0] = chosen[0];
    best[1] = chosen[1];
    spread *= 0.5f;
  }
  nvel[0] = best[0];
  nvel[1] = 0;
  nvel[2] = best[1];
}

}  // namespace plat::nav::detail
