#include "game_info.h"

namespace game {
const char* Version() {
  return "0.1.0";
}
}  // namespace game
