/*
 * Moves a level between 0 and 1 each frame and drives the SoundEmitter from it, looping while the
 * level is above 0 and stopped at 0.
 */
#include "audio/chase_tension.h"

#include <algorithm>

#include "creatures/chaser.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace {

bool AnyoneChasing() {
  return plat::engine().FindFirstWhere<creatures::Chaser>(
             [](const creatures::Chaser& c) { return c.chasing && !c.caught; }) != nullptr;
}

}  // namespace

void ChaseTension::OnFrame() {
  auto* src = object().Get<plat::SoundEmitter>();
  if (!src) return;
  float dt = plat::engine().frameTime();
  // A fade time of zero or less jumps straight to the end. With fadeOut 2.5, a 0.05 s frame lowers
  // the level by 0.02.
  if (AnyoneChasing())
    level_ = std::min(1.0f, level_ + (fadeIn > 0 ? dt / fadeIn : 1.0f));
  else
    level_ = std::max(0.0f, level_ - (fadeOut > 0 ? dt / fadeOut : 1.0f));
  src->volume = volume * level_;
  // The IsSounding test keeps a running loop from being restarted every frame.
  if (level_ > 0 && !src->IsSounding()) {
    src->loop = true;
    src->Play();
  } else if (level_ <= 0 && src->IsSounding()) {
    src->Stop();
  }
}

void ChaseTension::Describe(plat::TypeBuilder<ChaseTension>& t) {
  t.field(&ChaseTension::volume, "volume");
  t.field(&ChaseTension::fadeIn, "fadeIn");
  t.field(&ChaseTension::fadeOut, "fadeOut");
  t.property("level", [](const ChaseTension& c) { return c.level(); });
}

static plat::AutoRegister<ChaseTension> registered("ChaseTension");
