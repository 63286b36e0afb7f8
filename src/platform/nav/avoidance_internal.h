// Velocity sampling for one agent at a time: candidate velocities in rings round the desired one,
// each scored by how far it strays from the desired and the current velocity, which side it
// passes the neighbours on and how soon it would hit a neighbour or a wall; the cheapest wins.
// The pattern and scores are those of Detour's adaptive sampling, with what all samples share
// worked out once per agent. Private to src/platform/nav.
#pragma once

namespace plat::nav::detail {

// Fewer samples than Detour's defaults (7 per ring, 5 refinements) and a pattern further along
// the desired velocity (0.4): many agents share a frame.
struct AvoidanceSettings {
  float velBias = 0.5f;       // the pattern is centred this far along the desired velocity
  float weightDesVel = 2.0f;  // penalty weights
  float weightCurVel = 0.75f;
  float weightSide = 0.75f;
  float weightToi = 2.5f;
  float horizTime = 2.5f;  // seconds ahead that a collision counts
  int divs = 5;            // samples per ring
  int rings = 2;
  int depth = 1;  // refinements round the best sample, each at half the spread
};

class VelocitySampler {
 public:
  static constexpr int kMaxCircles = 6;
  static constexpr int kMaxSegments = 8;
  static constexpr int kMaxRings = 4;

  explicit VelocitySampler(const AvoidanceSettings& settings);
  // Starts an agent at pos (radius) moving at vel and wanting dvel; positions and velocities are
  // x, y, z, of which x and z count.
  void Begin(const float* pos, float radius, const float* vel, const float* dvel);
  void AddCircle(const float* pos, float radius, const float* vel, const float* dvel);
  void AddSegment(const float* p, const float* q);
  // The chosen velocity (y 0) for a top speed of vmax.
  void Choose(float vmax, float* nvel);

 private:
  struct Circle {
    float sx, sz;    // from the agent to the neighbour
    float c;         // |s|^2 - (r0 + r1)^2
    float vx, vz;    // the neighbour's velocity
    float dpx, dpz;  // towards the neighbour, and the side to pass it on
    float npx, npz;
  };
  struct Segment {
    float px, pz, vx, vz;  // start and direction
    float wx, wz;          // from the start to the agent
    float vw;              // perp(v, w)
    bool touch;            // the agent stands on it
  };
  struct Samples;  // one refinement's samples and what their scores are made of
  // The penalties for straying from the desired and the current velocity, of every sample.
  void Straying(Samples& s) const;
  // The summed sides and the soonest hits of samples first .. first + 3; once every one has a
  // hit sooner than its stopBelow, what is left unsummed no longer counts.
  void Hits(Samples& s, int first, const float* stopBelow) const;
  // The hit times samples first .. first + 3 must beat to beat minPenalty, and their hits' stops
  // (beaten whatever they hit, or no sample: at once).
  void Thresholds(Samples& s, int first, float minPenalty, float* stopBelow) const;
  // The score of sample i; minPenalty when it cannot beat that.
  float Penalty(const Samples& s, int i, float minPenalty) const;
  int BuildPattern(float* pattern) const;

  AvoidanceSettings settings_;
  float cosDiv_ = 1, sinDiv_ = 0, cosHalf_ = 1, sinHalf_ = 0;
  float ringScale_[kMaxRings] = {};  // ring j's radius, outermost first
  float pos_[3] = {}, vel_[3] = {}, dvel_[3] = {};
  float radius_ = 0, invVmax_ = 0, invHorizTime_ = 0;
  Circle circles_[kMaxCircles];
  Segment segments_[kMaxSegments];
  int ncircles_ = 0, nsegments_ = 0;
};

}  // namespace plat::nav::detail
