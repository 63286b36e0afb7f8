// The creature that leaves the player free after the catch: both turn to face each other and the
// lose panel comes 3 s later.
#pragma once

#include "creatures/chaser.h"

class Enemctr : public creatures::Chaser {
 public:
  static void Describe(plat::TypeBuilder<Enemctr>& t);

 protected:
  void FaceAtCatch() override;
  plat::Routine CatchSequence() override;
};
