// Whether the pointer is holding this UI element. Nothing in the game reads the flags yet.
#pragma once

#include "platform/core/engine.h"

namespace game {

class BtnPoint : public plat::Component {
 public:
  bool isOnPress = false;
  bool WasPressedThisFrame = false;

  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnPointerEnter() override;
  void OnPointerExit() override;

  static void Describe(plat::TypeBuilder<BtnPoint>& t);
};

}  // namespace game
