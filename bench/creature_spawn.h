// A creature as the benchmarks build it: an agent, the body with its scream, the facing child and
// the creature class C with stand-ins for the controls and the lose panel.
#pragma once

#include "platform/anim/state_animation.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/nav/nav.h"

namespace bench {

template <class C>
C& AddCreature(plat::Engine& e, plat::Vec3 at, float speed, plat::SceneObject& controls,
               plat::SceneObject& panel) {
  auto& o = e.CreateObject("Creature");
  o.SetPosition(at);
  auto& agent = o.Add<plat::nav::NavAgent>();
  agent.speed = speed;
  agent.arriveDistance = 0.1f;
  auto& body = e.CreateObject("Body", &o);
  plat::anim::AnimState scream;
  scream.name = "scream";
  scream.duration = 1;
  body.Add<plat::anim::StateAnimation>().states.push_back(scream);
  e.CreateObject("FacePoint", &o);
  C& c = o.Add<C>();
  c.ctrui = controls;
  c.losepanel = panel;
  return c;
}

}  // namespace bench
