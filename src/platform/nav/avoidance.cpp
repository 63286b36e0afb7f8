#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <immintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "platform/nav/avoidance_internal.h"

namespace plat::nav::detail {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kMaxDivs = 32;
constexpr int kMaxRings = VelocitySampler::kMaxRings;
constexpr int kMaxPattern = kMaxDivs * kMaxRings + 1;

// Four lanes of floats; every operation is the IEEE one of each lane alone.
using F4 = float __attribute__((vector_size(16)));
using I4 = int __attribute__((vector_size(16)));

F4 Splat(float v) {
  return F4{v, v, v, v};
}
F4 Load(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store(float* p, F4 v) {
  std::memcpy(p, &v, sizeof v);
}
F4 Sqrt(F4 v) {
#if defined(__SSE__)
  return _mm_sqrt_ps(v);
#elif defined(__ARM_NEON) && defined(__aarch64__)
  return vsqrtq_f32(v);
#else
  for (int i = 0; i < 4; ++i) v[i] = std::sqrt(v[i]);
  return v;
#endif
}
// mask ? a : b, lane by lane (mask lanes all ones or all zeros).
F4 Select(I4 mask, F4 a, F4 b) {
  return reinterpret_cast<F4>((mask & reinterpret_cast<I4>(a)) | (~mask & reinterpret_cast<I4>(b)));
}
F4 Abs(F4 v) {
  return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & 0x7fffffff);
}
bool All(I4 mask) {
#if defined(__SSE__)
  return _mm_movemask_ps(reinterpret_cast<F4>(mask)) == 15;
#else
  return mask[0] & mask[1] & mask[2] & mask[3];
#endif
}
// As std::min(a, b) and std::clamp(v, 0, 1), NaNs included.
// (SSE's min and max keep the second operand when the first does not win, as these do.)
F4 Min(F4 a, F4 b) {
#if defined(__SSE__)
  return _mm_min_ps(b, a);
#else
  return Select(b < a, b, a);
#endif
}
F4 Clamp01(F4 v) {
#if defined(__SSE__)
  return _mm_max_ps(Splat(0), _mm_min_ps(Splat(1), v));  // v below 0 stays below 0 at first
#else
  return Select(v < 0.0f, Splat(0), Select(1.0f < v, Splat(1), v));
#endif
}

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

// Samples in lanes of four, each lane with the same operations in the same order as one sample
// alone (the hits and sides are those Detour's sampling works out, to the bit).
struct VelocitySampler::Samples {
  static constexpr int kMax = (kMaxPattern + 3) / 4 * 4;
  int count = 0;
  float vx[kMax], vz[kMax], vpen[kMax], vcpen[kMax], side[kMax], tmin[kMax];
  float threshold[kMax], thresholdFor[kMax];  // the hit time to beat, for a best score so far
};

void VelocitySampler::Straying(Samples& s) const {
  const AvoidanceSettings& k = settings_;
  for (int j = s.count; j < (s.count + 3) / 4 * 4; ++j) s.vx[j] = s.vz[j] = 0;  // unused lanes
  for (int i = 0; i < s.count; i += 4) {
    const F4 vx = Load(&s.vx[i]), vz = Load(&s.vz[i]);
    const F4 ddx = vx - dvel_[0], ddz = vz - dvel_[2], cdx = vx - vel_[0], cdz = vz - vel_[2];
    Store(&s.vpen[i], k.weightDesVel * (Sqrt(ddx * ddx + ddz * ddz) * invVmax_));
    Store(&s.vcpen[i], k.weightCurVel * (Sqrt(cdx * cdx + cdz * cdz) * invVmax_));
  }
}

void VelocitySampler::Hits(Samples& s, int first, const float* stopBelow) const {
  const F4 vx = Load(&s.vx[first]), vz = Load(&s.vz[first]), stop = Load(stopBelow);
  F4 tmin = Splat(settings_.horizTime), side = Splat(0);
  const F4 twiceX = 2.0f * vx - vel_[0], twiceZ = 2.0f * vz - vel_[2];  // less the agent's own
  for (int i = 0; i < ncircles_; ++i) {
    if (All(tmin < stop)) break;
    const Circle& c = circles_[i];
    // Reciprocal: each side takes half the turn. The velocities are taken off one after the
    // other, as Detour does (the rounding then agrees).
    const F4 ax = twiceX - c.vx, az = twiceZ - c.vz;
    side += Clamp01(Min((c.dpx * ax + c.dpz * az) * 0.5f + 0.5f, (c.npx * ax + c.npz * az) * 2));
    const F4 a = ax * ax + az * az;
    const F4 b = ax * c.sx + az * c.sz;
    const F4 d = b * b - a * c.c;
    const I4 moving = ~(a < 0.0001f) & ~(d < 0.0f);
    const F4 inv = 1.0f / a;
    const F4 rd = Sqrt(d);
    F4 hit = (b - rd) * inv;
    hit = Select((hit < 0.0f) & ((b + rd) * inv > 0.0f), -hit * 0.5f, hit);  // overlapping
    tmin = Select(moving & (hit >= 0.0f) & (hit < tmin), hit, tmin);
  }
  for (int i = 0; i < nsegments_; ++i) {
    if (All(tmin < stop)) break;
    const Segment& g = segments_[i];
    I4 counts;
    F4 hit;
    if (g.touch) {
      // Standing on it: heading away from the wall is free, towards it an immediate hit.
      counts = ~(-g.vz * vx + g.vx * vz < 0.0f);
      hit = Splat(0);
    } else {
      const F4 d = vz * g.vx - vx * g.vz;
      const F4 inv = 1.0f / d;
      hit = g.vw * inv;
      const F4 along = (vz * g.wx - vx * g.wz) * inv;
      counts =
          ~(Abs(d) < 1e-6f) & ~((hit < 0.0f) | (hit > 1.0f)) & ~((along < 0.0f) | (along > 1.0f));
    }
    hit *= 2.0f;  // walls count less than agents
    tmin = Select(counts & (hit < tmin), hit, tmin);
  }
  Store(&s.side[first], side);
  Store(&s.tmin[first], tmin);
}

void VelocitySampler::Thresholds(Samples& s, int first, float minPenalty, float* stopBelow) const {
  const AvoidanceSettings& k = settings_;
  // A hit sooner than the threshold cannot beat the best score so far; a threshold past the
  // horizon: nothing can (Detour's bail-outs).
  const F4 minPen = (minPenalty - Load(&s.vpen[first])) - Load(&s.vcpen[first]);
  const F4 threshold = (k.weightToi / minPen - 0.1f) * k.horizTime;
  Store(&s.threshold[first], threshold);
  F4 stop = Select(threshold - k.horizTime > -FLT_EPSILON, Splat(FLT_MAX), threshold);
  for (int l = s.count - first; l < 4; ++l) stop[l] = FLT_MAX;  // past the last sample
  Store(stopBelow, stop);
  for (int l = 0; l < 4; ++l) s.thresholdFor[first + l] = minPenalty;
}

float VelocitySampler::Penalty(const Samples& s, int i, float minPenalty) const {
  const AvoidanceSettings& k = settings_;
  float threshold = s.threshold[i];
  if (s.thresholdFor[i] != minPenalty)
    threshold = (k.weightToi / (minPenalty - s.vpen[i] - s.vcpen[i]) - 0.1f) * k.horizTime;
  if (threshold - k.horizTime > -FLT_EPSILON) return minPenalty;
  // Detour stops at the first hit sooner than the threshold; the soonest one is sooner still.
  const float tmin = s.tmin[i];
  if (tmin < threshold) return minPenalty;
  float side = s.side[i];
  if (ncircles_) side /= static_cast<float>(ncircles_);
  const float spen = k.weightSide * side;
  const float tpen = k.weightToi * (1.0f / (0.1f + tmin * invHorizTime_));
  return s.vpen[i] + s.vcpen[i] + spen + tpen;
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
    // The samples within the speed limit, taken in order.
    Samples s;
    for (int i = 0; i < n; ++i) {
      const float vx = best[0] + pattern[i * 2] * spread;
      const float vz = best[1] + pattern[i * 2 + 1] * spread;
      if (vx * vx + vz * vz > limit) continue;
      s.vx[s.count] = vx;
      s.vz[s.count] = vz;
      ++s.count;
    }
    Straying(s);
    float minPenalty = FLT_MAX;
    float chosen[2] = {0, 0};
    for (int i = 0; i < s.count; i += 4) {
      // Four samples' hits at once, cut short once each of them is beaten with the best score
      // so far: the best score only falls, which only raises the thresholds, so each is then
      // beaten whenever it is scored (past the last sample: nothing to score).
      float stopBelow[4];
      Thresholds(s, i, minPenalty, stopBelow);
      Hits(s, i, stopBelow);
      for (int j = i; j < std::min(i + 4, s.count); ++j) {
        const float penalty = Penalty(s, j, minPenalty);
        if (penalty < minPenalty) {
          minPenalty = penalty;
          chosen[0] = s.vx[j];
          chosen[1] = s.vz[j];
        }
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
