/*
 * Tracks presses from down to up in one shared list and turns them into notifications. A down
 * records the object hit, moves only update the position, and an up hit-tests again to decide on a
 * click. Controls that follow a drag poll the same list, while hovering keeps its own state.
 */
#include "platform/ui/pointers.h"

#include <vector>

#include "platform/ui/widgets.h"

namespace plat::ui {
namespace {

struct Held {
  int id;
  ObjectRef pressed;
  Vec2 position;
  Vec2 lastTaken;  // position at the last TakePointerDrag
};
std::vector<Held> gHeld;
ObjectRef gHovered;
std::function<void(PointerFeed, int, Vec2)> gWatch;

void Feed(PointerFeed what, int id, Vec2 position) {
  if (gWatch) gWatch(what, id, position);
}

Held* Find(int id) {
  for (Held& h : gHeld)
    if (h.id == id) return &h;
  return nullptr;
}

void Release(int id, Vec2 position) {
  Held* h = Find(id);
  if (!h) return;
  ObjectRef pressed = h->pressed;
  // Remove before notifying: a handler may press again or change the scene.
  std::erase_if(gHeld, [id](const Held& x) { return x.id == id; });
  SceneObject* was = pressed.get();
  if (!was) return;
  Notify(*was, Pointer::Up);
  // Hit-tested after Up because its handler may change the scene; the reference is resolved again
  // for the same reason.
  SceneObject* hit = HitTest(position.x, position.y);
  if (pressed.get() && hit == pressed.get()) Notify(*hit, Pointer::Click);
}

}  // namespace

void PointerDown(int id, Vec2 position) {
  Feed(PointerFeed::Down, id, position);
  if (Find(id)) Release(id, position);  // a lost release: close the old press first
  SceneObject* hit = HitTest(position.x, position.y);
  // Stored before notifying, so a Down handler can already query the held pointer. A press on
  // nothing is stored too.
  gHeld.push_back({id, ObjectRef(hit), position, position});
  if (hit) Notify(*hit, Pointer::Down);
}

void PointerMove(int id, Vec2 position) {
  Feed(PointerFeed::Move, id, position);
  if (Held* h = Find(id)) h->position = position;
}

void PointerUp(int id, Vec2 position) {
  Feed(PointerFeed::Up, id, position);
  Release(id, position);
}

void PointerHover(Vec2 position) {
  Feed(PointerFeed::Hover, 0, position);
  SceneObject* hit = HitTest(position.x, position.y);
  SceneObject* old = gHovered.get();
  if (hit == old) return;
  if (old) Notify(*old, Pointer::Exit);
  if (hit) Notify(*hit, Pointer::Enter);
  gHovered = ObjectRef(hit);
}

void WatchPointers(std::function<void(PointerFeed, int, Vec2)> watch) {
  gWatch = std::move(watch);
}

// Hover state stays. A later up for a forgotten id finds no entry and notifies nobody.
void ReleaseAllPointers() {
  gHeld.clear();
}

bool HeldPointerOn(const SceneObject& object, Vec2& position) {
  for (const Held& h : gHeld)
    if (h.pressed.get() == &object) {
      position = h.position;
      return true;
    }
  return false;
}

// Reading consumes the movement: moves from 10 to 14 to 19 between two calls yield 9 once. With
// two pointers on one object, the one pressed first counts.
bool TakePointerDrag(const SceneObject& object, Vec2& delta) {
  for (Held& h : gHeld)
    if (h.pressed.get() == &object) {
      delta = h.position - h.lastTaken;
      h.lastTaken = h.position;
      return true;
    }
  return false;
}

}  // namespace plat::ui
