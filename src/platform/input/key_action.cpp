#include "platform/input/key_action.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace plat {

void KeyAction::Press() {
  onPress.Fire();
}

void KeyAction::Describe(TypeBuilder<KeyAction>& t) {
  t.field(&KeyAction::key, "key");
  t.field(&KeyAction::onPress, "onPress");
  t.op(&KeyAction::Press, "Press");
  t.loadCheck([](const KeyAction& a) -> std::string {
    input::Key ignored;
    if (input::KeyFromName(a.key, ignored)) return {};
    return "KeyAction.key: no key named \"" + a.key + "\"";
  });
}

namespace input {

KeyAction* TopKeyAction(std::string_view key) {
  Key wanted;
  if (!KeyFromName(key, wanted)) return nullptr;
  KeyAction* top = nullptr;
  for (Component* c : ui::DrawOrder()) {
    auto* action = dynamic_cast<KeyAction*>(c);
    Key bound;
    // A hidden screen (UiRect.hidden) is not there for the player: its actions do not answer.
    if (action && action->IsEnabledInTree() && ui::Shown(action->object()) &&
        KeyFromName(action->key, bound) && bound == wanted)
      top = action;
  }
  return top;
}

}  // namespace input

namespace {

// Runs in the input step, after the keys of this frame are known (the input system comes first).
// Every pressed key is looked up before any action runs, so an action that opens a panel with
// its own action for the same key does not pass the press on to it in the same frame.
class KeyActionSystem : public EngineSystem {
 public:
  void ReadInput() override {
    const input::InputSystem* in = input::Running();
    if (!in) return;
    std::vector<ComponentId> due;
    for (size_t k = 0; k < static_cast<size_t>(input::Key::Count); ++k) {
      auto key = static_cast<input::Key>(k);
      if (!in->WasPressedThisFrame(key)) continue;
      if (KeyAction* top = input::TopKeyAction(input::KeyName(key))) due.push_back(top->id());
    }
    for (ComponentId id : due)
      if (auto* action = dynamic_cast<KeyAction*>(engine().Resolve(id)))
        if (action->IsEnabledInTree()) action->Press();
  }
};

AutoRegister<KeyAction> registered("KeyAction");
SystemInstaller installer([](Engine& e) { e.AddSystem(std::make_unique<KeyActionSystem>()); });

}  // namespace
}  // namespace plat
