// Background scalers: each sets its object's local scale once, when it first runs.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/render/camera.h"

// Stretches a sprite to cover the main camera's view exactly.
class ScaleToFitScreen : public plat::Component {
 public:
  void OnFirstRun() override;
  static void Describe(plat::TypeBuilder<ScaleToFitScreen>& t);

 private:
  plat::Ref<plat::SpriteVisual> sr;
};

// Scales uniformly by how much wider the screen is than 1920 x 1080, with 5 % extra.
class SpriteStretch : public plat::Component {
 public:
  void OnFirstRun() override;
  static void Describe(plat::TypeBuilder<SpriteStretch>& t);
};
