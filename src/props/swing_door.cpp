/*
 * Runs the door from two events. A matching visitor resets the idle timer and opens a shut door,
 * while the frame step adds up time and shuts an open one.
 */
#include "props/swing_door.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"

void SwingDoor::OnTriggerEntered(plat::SceneObject& other) {
  if (std::find(tags.begin(), tags.end(), other.tag()) == tags.end()) return;
  // Reset before the open check, so a new visitor restarts the full wait: with stayOpen 4, an
  // entry after 3 s shuts the door at about 7 s.
  idle_ = 0;
  if (open_) return;
  open_ = true;
  Swing("open", openSound);
}

void SwingDoor::OnFrame() {
  if (!open_) return;
  idle_ += plat::engine().scaledFrameTime();
  if (idle_ < stayOpen) return;
  open_ = false;
  Swing("close", closeSound);
}

void SwingDoor::Swing(const char* state, const plat::SoundClip& sound) {
  // The leaf moves even when there is no emitter or clip, since only the sound needs them.
  if (auto* anim = leaf.get()) anim->Play(state);
  auto* src = object().Get<plat::SoundEmitter>();
  if (!src || !sound) return;
  src->clip = sound;
  src->Play();
}

void SwingDoor::Describe(plat::TypeBuilder<SwingDoor>& t) {
  t.field(&SwingDoor::leaf, "leaf");
  t.field(&SwingDoor::openSound, "openSound");
  t.field(&SwingDoor::closeSound, "closeSound");
  t.field(&SwingDoor::tags, "tags");
  t.field(&SwingDoor::stayOpen, "stayOpen");
  t.property("isOpen", [](const SwingDoor& d) { return d.isOpen(); });
}

static plat::AutoRegister<SwingDoor> registered("SwingDoor");
