// Animation curves: keys with tangents, cubic Hermite between keys, clamped outside the keys
// (before the first key the first value, after the last key the last value).
//
// Scene data: [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1}, ...] in time order.
#pragma once

#include <vector>

#include "platform/core/reflect.h"

namespace plat {

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope (value per time unit) arriving at the key
  float outTangent = 0;  // slope leaving the key
  static void Describe(TypeBuilder<CurveKey>& t);
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys) : keys(std::move(keys)) {}
  std::vector<CurveKey> keys;

  float Evaluate(float time) const;
  bool empty() const { return keys.empty(); }
  // The curve's time span; 0 without keys.
  float StartTime() const { return keys.empty() ? 0 : keys.front().time; }
  float EndTime() const { return keys.empty() ? 0 : keys.back().time; }
};

template <>
struct FieldTraits<AnimationCurve> {
  static const char* Name() { return "curve"; }
  static bool Read(const Value& v, AnimationCurve& out, LoadContext& ctx, std::string& e);
  static Value Write(const AnimationCurve& c) {
    return FieldTraits<std::vector<CurveKey>>::Write(c.keys);
  }
};

}  // namespace plat
