// A button target that opens a scene by name: for menus whose buttons only lead somewhere.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace plat {

class SceneLink : public Component {
 public:
  std::string scene;

  void Open();
  static void Describe(TypeBuilder<SceneLink>& t);
};

}  // namespace plat
