// The game's name and version, shown by --help and in dumps.
#pragma once

namespace game {
inline constexpr const char* kGameName = "toyhunt";
const char* Version();
}  // namespace game
