/*
 * Adds one to the stored kSceneLevel, requests the scene whose name is that number in decimal, and
 * leaves the stored value unchanged.
 */
#include "progress/home_src.h"

#include <string>

#include "platform/core/engine.h"
#include "progress/gamemanager.h"
#include "saved/keys.h"

void homeSrc::开始游戏() {
  int32_t level = saved::kSceneLevel.Get();
  plat::engine().RequestSceneLoad(std::to_string(gamemanager::Following(level)));
}

void homeSrc::Describe(plat::TypeBuilder<homeSrc>& t) {
  t.op(&homeSrc::开始游戏, "开始游戏");
}

static plat::AutoRegister<homeSrc> registeredHome("homeSrc");
static plat::AutoRegister<uiloadchap> registeredMarker("uiloadchap");
