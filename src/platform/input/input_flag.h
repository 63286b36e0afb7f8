// Mirrors one input of the input state into a bool field of a component, so scene data can tie a
// behaviour to the controls without code: the footstep player's `pressed` follows walking.
//
// Scene data:
//   {"type": "InputFlag", "target": "/Player", "component": "btnctr", "field": "pressed",
//    "input": "move", "threshold": 0.1}
// "input" is "move" or "look" (held while the vector is longer than `threshold`), "jump" or
// "sprint". The field is written in the every-frame step whenever the held state changes, and
// once at the first frame; place the flag before the component it drives.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace plat::input {

class InputFlag : public Component {
 public:
  ObjectRef target;
  std::string component;
  std::string field = "pressed";
  std::string input = "move";
  float threshold = 0.1f;

  void OnCreated() override;
  void OnFrame() override;
  static void Describe(TypeBuilder<InputFlag>& t);

 private:
  bool Held() const;
  bool broken_ = false;
  bool written_ = false;
  bool last_ = false;
};

}  // namespace plat::input
