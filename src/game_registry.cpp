/*
 * Provides two empty hooks; component types register through static AutoRegister objects instead.
 */
#include "game_registry.h"

#include "platform/core/engine.h"

namespace game {

void RegisterAll() {}

void AddSystems(plat::Engine&) {}

}  // namespace game
