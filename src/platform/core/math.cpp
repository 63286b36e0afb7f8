#include "platform/core/math.h"

#include <algorithm>

namespace plat {

float WrapDegrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  // Values a rounding step below 360 read back as 0 so that -0.00001 shows as 0, not 359.99999.
  if (360.0f - d < 1e-4f) d = 0;
  return d;
}

Quat Quat::AxisAngle(Vec3 axis, float degrees) {
  Vec3 n = axis.Normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::FromEuler(Vec3 degrees) {
  // Roll first, then pitch, then yaw: q = yaw * pitch * roll.
  return (AxisAngle({0, 1, 0}, degrees.y) * AxisAngle({1, 0, 0}, degrees.x) *
          AxisAngle({0, 0, 1}, degrees.z))
      .Normalized();
}

Vec3 Quat::ToEuler() const {
  // Inverse of FromEuler for the y-x-z order; computed in double for stable read-back.
  double qx = x, qy = y, qz = z, qw = w;
  double sinPitch = 2.0 * (qw * qx - qy * qz);
  sinPitch = std::clamp(sinPitch, -1.0, 1.0);
  double pitch, yaw, roll;
  if (std::abs(sinPitch) > 0.9999995) {
    // Gimbal lock: fold roll into yaw.
    pitch = std::copysign(3.14159265358979323846 / 2, sinPitch);
    yaw = std::atan2(-2.0 * (qx * qz - qw * qy), 1.0 - 2.0 * (qy * qy + qz * qz));
    roll = 0;
  } else {
    pitch = std::asin(sinPitch);
    yaw = std::atan2(2.0 * (qx * qz + qw * qy), 1.0 - 2.0 * (qx * qx + qy * qy));
    roll = std::atan2(2.0 * (qx * qy + qw * qz), 1.0 - 2.0 * (qx * qx + qz * qz));
  }
  constexpr double toDeg = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(static_cast<float>(pitch * toDeg)),
          WrapDegrees(static_cast<float>(yaw * toDeg)),
          WrapDegrees(static_cast<float>(roll * toDeg))};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.LengthSquared() < 1e-12f) return {};
  Vec3 r = Cross(up, f).Normalized();
  if (r.LengthSquared() < 1e-12f)
    r = Cross(Vec3{0, 0, 1}, f).Normalized();  // looking straight up/down
  Vec3 u = Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace plat
