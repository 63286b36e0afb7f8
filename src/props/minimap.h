// A top-down minimap on a UI panel: the player's icon follows the player every frame, and markers
// follow their targets ten times a second of scaled time.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/widgets.h"

class MiniMapController : public plat::Component {
 public:
  plat::Ref<plat::UiRect> miniMapRect;
  plat::Ref<plat::UiRect> playerIcon;
  plat::ObjectRef worldPlayer;
  plat::Vec2 mapSize{100, 100};
  float iconRotationOffset = -90;

  void OnFrame() override { UpdatePlayerIcon(); }
  void UpdatePlayerIcon();
  plat::UiRect* AddMapMarker(plat::SceneObject& target, plat::Sprite icon);
  // By name: a marker for the object at a path (first root match), with no picture.
  void AddMarkerFor(std::string path);
  static void Describe(plat::TypeBuilder<MiniMapController>& t);

 private:
  plat::Vec2 MapPosition(plat::Vec3 world) const;
  plat::Routine FollowMarker(plat::Ref<plat::UiRect> marker, plat::ObjectRef target);
};
