// The home screen's start action, and uiloadchap, a marker that scenes may carry.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

class homeSrc : public plat::Component {
 public:
  // Opens the level scene named by "Level" + 1: "1" on a fresh store, "2" after a wrap-around.
  void 开始游戏();

  static void Describe(plat::TypeBuilder<homeSrc>& t);
};

class uiloadchap : public plat::Component {
 public:
  static void Describe(plat::TypeBuilder<uiloadchap>&) {}
};
