// An end panel's count of the toys found: when its object is shown, its Text reads the player's
// count between `prefix` and `suffix` ("找到玩具 9/10"). It reads the count and writes nothing
// else, so the objective HUD's own lines stay as the hunt leaves them.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

class ToysFoundText : public plat::Component {
 public:
  std::string prefix = "找到玩具 ";
  std::string suffix = "/10";

  void OnEnabled() override;
  static void Describe(plat::TypeBuilder<ToysFoundText>& t);
};
