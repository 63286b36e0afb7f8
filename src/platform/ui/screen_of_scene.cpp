/*
 * Compares the active scene with the one remembered at the first run, once per frame, and so
 * decides whether the player has just left, is still away or has returned. Leaving hides the open
 * children and takes a snapshot of their active flags; later frames compare against it to find
 * newly opened ones.
 */
#include "platform/ui/screen_of_scene.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace plat {
namespace {

AutoRegister<ScreenOfScene> registered("ScreenOfScene");

void SetHidden(SceneObject& child, bool hidden) {
  if (UiRect* r = child.Get<UiRect>()) r->hidden = hidden;
}

}  // namespace

void ScreenOfScene::OnFirstRun() {
  scene_ = engine().ActiveSceneHandle();
}

void ScreenOfScene::OnAfterFrame() {
  bool away = engine().ActiveSceneHandle() != scene_;
  if (away && !away_)
    Leave();
  else if (away)
    ShowNewlyOpened();
  else if (away_)
    Return();
}

void ScreenOfScene::Leave() {
  away_ = true;
  seen_.clear();
  for (SceneObject* child : object().Children()) {
    // A closed child is recorded as closed, so opening it later counts as new.
    SetHidden(*child, child->activeFlag());
    seen_.emplace_back(ObjectRef(child), child->activeFlag());
  }
}

void ScreenOfScene::ShowNewlyOpened() {
  std::vector<std::pair<ObjectRef, bool>> now;
  for (SceneObject* child : object().Children()) {
    bool wasOpen = false, known = false;
    // A child closed at one look and open at the next is shown; one closed and reopened between
    // two looks stays hidden.
    for (const auto& [ref, open] : seen_)
      if (ref.get() == child) known = true, wasOpen = open;
    // Opened since the last look (or added since the player left): something away from the
    // screen opened it, and it is meant to be seen.
    if (child->activeFlag() && (!known || !wasOpen)) SetHidden(*child, false);
    now.emplace_back(ObjectRef(child), child->activeFlag());
  }
  seen_ = std::move(now);
}

void ScreenOfScene::Return() {
  away_ = false;
  seen_.clear();
  // Clears the flag on every direct child, whoever set it.
  for (SceneObject* child : object().Children()) SetHidden(*child, false);
}

void ScreenOfScene::Describe(TypeBuilder<ScreenOfScene>& t) {
  t.property("away", [](const ScreenOfScene& s) { return s.away(); });
}

}  // namespace plat
