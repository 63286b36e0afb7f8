// Whether the pointer is holding this UI element. Nothing in the game reads the flags yet.
#pragma once

#include "platform/core/engine.h"

namespace game {

class BtnPoint : public plat::Component {
 public:
  bool isOnPress = false;
  bool WasPressedThisFrame = false;

  void OnPointerPressed() override;
  void OnPointerReleased() override;
  void OnPointerEntered() override;
  void OnPointerLeft() override;

  static void Describe(plat::TypeBuilder<BtnPoint>& t);
};

}  // namespace game
