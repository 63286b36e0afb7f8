// Shots, spawn points and random variants.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

// A fired shot: shakes in place for 0.2 s, then flies along its forward axis and removes itself
// once it is more than 80 units from where it started.
class bulletgo : public plat::Component {
 public:
  float speed = 0;

  void OnFirstRun() override;
  void OnFrame() override;
  static void Describe(plat::TypeBuilder<bulletgo>& t);

 private:
  plat::Vec3 startpos;
  float t = 0;
};

// A spawn point: one copy of `g` at its own position when it first runs.
class pointinstant : public plat::Component {
 public:
  plat::TemplateRef g;

  void OnFirstRun() override;
  static void Describe(plat::TypeBuilder<pointinstant>& t);
};

// Shows one of its children, drawn at random, when it first runs.
class effectCtr : public plat::Component {
 public:
  void OnFirstRun() override;
  static void Describe(plat::TypeBuilder<effectCtr>& t);
};
