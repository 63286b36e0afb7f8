#include "screen/scalers.h"

#include <cstdint>

#include "platform/core/object.h"

namespace {
plat::AutoRegister<ScaleToFitScreen> registerFit("ScaleToFitScreen");
plat::AutoRegister<SpriteStretch> registerStretch("SpriteStretch");
}  // namespace

void ScaleToFitScreen::OnFirstRun() {
  sr = object().Get<plat::SpriteVisual>();
  plat::Camera* cam = plat::MainView();
  plat::SpriteVisual* renderer = sr.get();
  // Without a main camera, a renderer or a sprite the step is abandoned.
  if (!cam || !renderer || !renderer->sprite) return;
  float s = cam->orthoSize;
  float W = static_cast<float>(plat::screen::Width());
  float H = static_cast<float>(plat::screen::Height());
  plat::Vec2 bounds = renderer->SpriteSize();
  float worldH = 2 * s;
  float worldW = worldH / H * W;
  object().SetLocalScale({worldW / bounds.x, worldH / bounds.y, 1});
}

void ScaleToFitScreen::Describe(plat::TypeBuilder<ScaleToFitScreen>& t) {
  t.property("hasRenderer", [](const ScaleToFitScreen& c) { return static_cast<bool>(c.sr); });
}

void SpriteStretch::OnFirstRun() {
  int W = plat::screen::Width();
  int H = plat::screen::Height();
  // The height product is taken in 64 bits: a screen over about 1.1 million pixels tall would
  // overflow an int.
  float k = (static_cast<float>(W) * 1080.0f) / static_cast<float>(int64_t{H} * 1920) * 1.05f;
  object().SetLocalScale({k, k, 1.05f});
}

void SpriteStretch::Describe(plat::TypeBuilder<SpriteStretch>&) {}
