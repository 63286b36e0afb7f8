/*
 * Three small behaviours that begin at their first run: a shot that jitters around its start point
 * and then flies until it is too far away, a spawner that copies one template, and a picker that
 * activates one random child. Only the shot works every frame, carrying its countdown and start
 * position between frames.
 */
#include "props/props.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace {
plat::AutoRegister<bulletgo> registerShot("bulletgo");
plat::AutoRegister<pointinstant> registerSpawn("pointinstant");
plat::AutoRegister<effectCtr> registerEffect("effectCtr");
}  // namespace

void bulletgo::OnFirstRun() {
  t = 0.2f;
  startpos = object().position();
}

void bulletgo::OnFrame() {
  plat::SceneObject& o = object();
  // Leaving the holder keeps the shot where it was fired even if the holder moves.
  if (o.parent()) o.SetParent(nullptr, true);
  float dt = plat::engine().scaledFrameTime();
  // The jitter is drawn around startpos rather than the current position, so offsets do not add up
  // and x and y stay within about 0.1 of the start while z is kept.
  if (t > 0) {
    float x = plat::random::Range(startpos.x - 0.1f, startpos.x + 0.1f);
    float y = plat::random::Range(startpos.y - 0.1f, startpos.y + 0.1f);
    o.SetPosition({x, y, o.position().z});
  } else {
    o.Translate(plat::Vec3{0, 0, 1} * (speed * dt));
    if (plat::Distance(startpos, o.position()) > 80.0f) plat::engine().Destroy(o);
  }
  t -= dt;
}

void bulletgo::Describe(plat::TypeBuilder<bulletgo>& b) {
  b.field(&bulletgo::speed, "speed");
  b.property("startpos", [](const bulletgo& s) { return s.startpos; });
  b.property("t", [](const bulletgo& s) { return s.t; });
}

void pointinstant::OnFirstRun() {
  if (g) plat::engine().CopyTemplate(g, object().position(), plat::Quat{}, nullptr);
}

void pointinstant::Describe(plat::TypeBuilder<pointinstant>& t) {
  t.field(&pointinstant::g, "g");
}

void effectCtr::OnFirstRun() {
  size_t n = object().ChildCount();
  // With no children there is nothing to show.
  if (n == 0) return;
  int k = plat::random::Range(0, static_cast<int>(n));
  if (plat::SceneObject* child = object().Child(static_cast<size_t>(k))) child->SetActiveFlag(true);
}

void effectCtr::Describe(plat::TypeBuilder<effectCtr>&) {}
