/*
 * Scales a light's intensity with layered noise. OnCreated stores the light's starting intensity,
 * and OnFrame advances the clock and writes that base times Level, so dips never accumulate from
 * frame to frame.
 */
#include "platform/render/light_flicker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/scene_render.h"

namespace plat {
namespace {

// Unsigned arithmetic wraps, so equal inputs give equal results. The low 24 bits fit a float
// exactly, and dividing by their maximum gives 0..1 with both ends included.
float Hash(int64_t i, int seed) {
  uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u ^ static_cast<uint32_t>(seed) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Smooth value noise in 0..1.
float Noise(double x, int seed) {
  double cell = std::floor(x);
  auto f = static_cast<float>(x - cell);
  // Flattens the slope at both cell ends, so neighbouring cells join without a kink.
  f = f * f * (3 - 2 * f);
  auto i = static_cast<int64_t>(cell);
  return Hash(i, seed) + (Hash(i + 1, seed) - Hash(i, seed)) * f;
}

}  // namespace

float LightFlicker::Level(double time, float rate, float depth, int seed) {
  // A burst is on while the slow noise is low, about a third of the time.
  float burst = std::clamp((0.4f - Noise(time * 0.3, seed * 7 + 3)) / 0.1f, 0.0f, 1.0f);
  float fast = Noise(time * rate, seed);
  // A fast value of 0.09 gives a dip of 0.8; in a full burst at depth 0.85 that takes 0.68 off the
  // level.
  float dip = fast < 0.45f ? (0.45f - fast) / 0.45f : 0.0f;
  float hum = 0.04f * Noise(time * 23.0, seed + 11);
  return std::clamp(1.0f - hum - depth * burst * dip, 0.0f, 1.0f);
}

void LightFlicker::OnCreated() {
  if (auto* light = object().Get<Light>()) base_ = light->intensity;
}

void LightFlicker::OnFrame() {
  auto* light = object().Get<Light>();
  if (!light) return;
  time_ += engine().frameTime();
  light->intensity = base_ * Level(time_, rate, depth, seed);
}

void LightFlicker::Describe(TypeBuilder<LightFlicker>& t) {
  t.field(&LightFlicker::depth, "depth");
  t.field(&LightFlicker::rate, "rate");
  t.field(&LightFlicker::seed, "seed");
}

static AutoRegister<LightFlicker> registered("LightFlicker");

}  // namespace plat
