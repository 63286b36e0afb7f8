#include "util/btn_point.h"

namespace game {

void BtnPoint::OnPointerPressed() {
  isOnPress = true;
  WasPressedThisFrame = true;
}

void BtnPoint::OnPointerReleased() {
  isOnPress = false;
  WasPressedThisFrame = false;
}

// Coming back onto the element while still pressed counts as holding it again.
void BtnPoint::OnPointerEntered() {
  if (WasPressedThisFrame) isOnPress = true;
}

void BtnPoint::OnPointerLeft() {
  WasPressedThisFrame = false;
}

void BtnPoint::Describe(plat::TypeBuilder<BtnPoint>& t) {
  t.field(&BtnPoint::isOnPress, "isOnPress");
  t.field(&BtnPoint::WasPressedThisFrame, "WasPressedThisFrame");
}

static plat::AutoRegister<BtnPoint> registered("BtnPoint");

}  // namespace game
