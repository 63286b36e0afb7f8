// A button target that leaves the app, as the player's own choice (a menu's "quit" answer). It
// calls no host method: on a phone the app's own window closes, as it does on a desktop.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace plat {

class AppQuit : public Component {
 public:
  void Quit();
  static void Describe(TypeBuilder<AppQuit>& t);
};

}  // namespace plat
