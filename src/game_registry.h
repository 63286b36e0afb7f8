// Registers every game component type with the engine's type registry.
#pragma once

namespace plat {
class Engine;
}

namespace game {
void RegisterAll();
// Game-side engine systems, if any (none yet).
void AddSystems(plat::Engine& engine);
}  // namespace game
