#include "platform/anim/curve.h"

#include <algorithm>

namespace plat {

void CurveKey::Describe(TypeBuilder<CurveKey>& t) {
  t.field(&CurveKey::time, "time");
  t.field(&CurveKey::value, "value");
  t.field(&CurveKey::inTangent, "inTangent");
  t.field(&CurveKey::outTangent, "outTangent");
}

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  // Written so that NaN takes the first key's value: every comparison with it is false, and the
  // search below would otherwise run off the end of the keys.
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  // Keys out of order (made in code; scene data is checked) must not reach past either end.
  if (it == keys.begin() || it == keys.end()) return keys.back().value;
  const CurveKey& b = *it;
  const CurveKey& a = *(it - 1);
  float span = b.time - a.time;
  if (span <= 0) return b.value;
  float s = (time - a.time) / span;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

bool FieldTraits<AnimationCurve>::Read(const Value& v, AnimationCurve& out, LoadContext& ctx,
                                       std::string& e) {
  if (!FieldTraits<std::vector<CurveKey>>::Read(v, out.keys, ctx, e)) return false;
  for (size_t i = 1; i < out.keys.size(); ++i)
    if (out.keys[i].time < out.keys[i - 1].time)
      return e = "curve keys must be in time order", false;
  return true;
}

}  // namespace plat
