// A key bound to calls, the way a button binds its clicks: the back key of a panel or a screen.
// On Android the back key arrives as Escape.
//
// Scene data: {"type": "KeyAction", "key": "Escape", "onPress": [bindings as a Button's onClick]}.
//
// When the key goes down, only the topmost KeyAction of that key answers: the last one in drawing
// order (ui::DrawOrder: engine order, canvases of a higher sortOrder later) that is enabled on an
// active object. So a screen's own action (open the pause panel, ask before quitting) sits on the
// screen, each panel the player may close carries its own closing action, and the open panel drawn
// on top is the one that closes. A panel the key must not close carries a KeyAction with no calls:
// it takes the key and does nothing, so nothing beneath it answers either.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui_event.h"

namespace plat {

class KeyAction : public Component {
 public:
  std::string key = "Escape";  // a name input::KeyFromName knows
  UiEvent onPress;             // empty: the key is taken and nothing happens

  // Runs the calls, as a press of the key on this action would (the driver, bindings).
  void Press();
  static void Describe(TypeBuilder<KeyAction>& t);
};

namespace input {
// The KeyAction that answers `key` now, or nullptr. The frame's input step presses it.
KeyAction* TopKeyAction(std::string_view key);
}  // namespace input

}  // namespace plat
