// Makes the Light on its object flicker like a failing bulb: long steady spells, then bursts of
// dips and drop-outs. Deterministic from `seed` and the time the component has run (no engine
// random numbers are drawn, so flickering lamps never change a seeded run's other draws).
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace plat {

class LightFlicker : public Component {
 public:
  float depth = 0.85f;  // 0..1: how far a dip pulls the intensity down
  float rate = 7;       // dips per second during a burst
  int seed = 1;

  void OnCreated() override;
  void OnFrame() override;
  static void Describe(TypeBuilder<LightFlicker>& t);

  // 0..1 multiplier at a time, for a seed.
  static float Level(double time, float rate, float depth, int seed);

 private:
  float base_ = 1;
  double time_ = 0;
};

}  // namespace plat
