/*
 * Places the player's icon and added markers on a map panel by scaling world x and z to the
 * panel's size. The player's icon moves when UpdatePlayerIcon is called, while each marker has its
 * own routine that repositions it about every 0.1 s.
 */
#include "props/minimap.h"

#include "platform/core/engine.h"

namespace {
plat::AutoRegister<MiniMapController> registerMinimap("MiniMapController");
}  // namespace

// The world origin lands on 0,0 and nothing is clamped, so distant points fall outside the panel.
// With mapSize.x 100 and a panel 200 wide, x = 25 gives u = 0.75 and a result of 50. Both parts of
// mapSize must be non-zero.
plat::Vec2 MiniMapController::MapPosition(plat::Vec3 world) const {
  float u = world.x / mapSize.x + 0.5f;
  float v = world.z / mapSize.y + 0.5f;
  plat::Vec2 size = miniMapRect ? miniMapRect->RectSize() : plat::Vec2{};
  return {(u - 0.5f) * size.x, (v - 0.5f) * size.y};
}

void MiniMapController::UpdatePlayerIcon() {
  plat::UiRect* icon = playerIcon.get();
  plat::SceneObject* player = worldPlayer.get();
  if (!icon || !player) return;
  icon->placement = MapPosition(player->position());
  float yaw = player->worldEuler().y;
  // Yaw is subtracted: with an offset of 0, a yaw of 90 gives -90 about z.
  icon->object().SetLocalEuler({0, 0, iconRotationOffset - yaw});
}

plat::UiRect* MiniMapController::AddMapMarker(plat::SceneObject& target, plat::Sprite icon) {
  plat::UiRect* panel = miniMapRect.get();
  if (!panel) return nullptr;
  plat::SceneObject& marker = plat::engine().CreateObject("Marker");
  auto& rect = marker.Add<plat::UiRect>();
  auto& image = marker.Add<plat::Image>();
  marker.SetParent(&panel->object(), true);
  // Set after the parent, so the scale is 1 relative to the panel whatever attaching did to it.
  marker.SetLocalScale({1, 1, 1});
  image.sprite = std::move(icon);
  StartRoutine(FollowMarker(plat::Ref<plat::UiRect>(rect), plat::ObjectRef(target)));
  return &rect;
}

void MiniMapController::AddMarkerFor(std::string path) {
  // An unknown path adds nothing; a found object gets a marker without a sprite.
  if (plat::SceneObject* o = plat::engine().FindByPath(path)) AddMapMarker(*o, nullptr);
}

plat::Routine MiniMapController::FollowMarker(plat::Ref<plat::UiRect> marker,
                                              plat::ObjectRef target) {
  for (;;) {
    // Both handles are resolved again on each pass, because either object may be destroyed during
    // the wait.
    plat::SceneObject* t = target.get();
    plat::UiRect* m = marker.get();
    // A target that is gone ends the routine; the marker stays where it was last put.
    if (!t || !m) co_return;
    m->placement = MapPosition(t->position());
    co_await plat::WaitSeconds(0.1);
  }
}

void MiniMapController::Describe(plat::TypeBuilder<MiniMapController>& t) {
  t.field(&MiniMapController::miniMapRect, "miniMapRect");
  t.field(&MiniMapController::playerIcon, "playerIcon");
  t.field(&MiniMapController::worldPlayer, "worldPlayer");
  t.field(&MiniMapController::mapSize, "mapSize");
  t.field(&MiniMapController::iconRotationOffset, "iconRotationOffset");
  t.op(&MiniMapController::AddMarkerFor, "AddMarkerFor");
}
