// Built only by the layering test, which expects it not to compile: with the game's flags a
// third-party header is out of reach.
#include <SDL.h>

int ProbeTicks() { return static_cast<int>(SDL_GetTicks()); }
