#include "util/btn_point.h"

namespace game {

void BtnPoint::OnPointerDown() {
  isOnPress = true;
  WasPressedThisFrame = true;
}

void BtnPoint::OnPointerUp() {
  isOnPress = false;
  WasPressedThisFrame = false;
}

// Coming back onto the element while still pressed counts as holding it again.
void BtnPoint::OnPointerEnter() {
  if (WasPressedThisFrame) isOnPress = true;
}

void BtnPoint::OnPointerExit() {
  WasPressedThisFrame = false;
}

void BtnPoint::Describe(plat::TypeBuilder<BtnPoint>& t) {
  t.field(&BtnPoint::isOnPress, "isOnPress");
  t.field(&BtnPoint::WasPressedThisFrame, "WasPressedThisFrame");
}

static plat::AutoRegister<BtnPoint> registered("BtnPoint");

}  // namespace game
