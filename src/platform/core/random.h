// The engine's one random source, seedable for repeatable runs.
#pragma once

#include <cstdint>

namespace plat::random {

void Seed(uint64_t seed);
// Integer in [min, max); min when max <= min.
int Range(int min, int max);
// Float in [min, max], both ends included.
float Range(float min, float max);

}  // namespace plat::random
