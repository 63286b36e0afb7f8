// Pointers held on the screen: the mouse's left button and every finger, each with the object it
// went down on. The window feeds them; controls that follow a drag (the on-screen joystick, the
// look pad) ask where the pointer that pressed them is now.
#pragma once

#include <functional>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace plat::ui {

// Screen pixels from the bottom-left corner. Down hit-tests and notifies the object under the
// point; up notifies release, and a click when it ends on the object it began on.
void PointerDown(int id, Vec2 position);
void PointerMove(int id, Vec2 position);
void PointerUp(int id, Vec2 position);
// The mouse moved with no button held: enter and exit notifications as it crosses objects.
void PointerHover(Vec2 position);
// Forgets every held pointer without notifications (a scene change, focus loss).
void ReleaseAllPointers();

// Where a pointer that went down on this object is now; false when none is held on it.
bool HeldPointerOn(const SceneObject& object, Vec2& position);
// Movement of that pointer since the previous call for this object (0 on the first call).
bool TakePointerDrag(const SceneObject& object, Vec2& delta);

// Sees every pointer feed above as it arrives (a session recording); empty to stop.
enum class PointerFeed { Down, Move, Up, Hover };
void WatchPointers(std::function<void(PointerFeed, int id, Vec2 position)> watch);

}  // namespace plat::ui
