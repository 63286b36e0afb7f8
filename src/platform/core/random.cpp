/*
 * Both Range overloads draw from one 64-bit Mersenne Twister, built on first use from the system's
 * random device; after Seed, the order of calls alone decides the results.
 */
#include "platform/core/random.h"

#include <random>

namespace plat::random {
namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 rng(std::random_device{}());
  return rng;
}
}  // namespace

void Seed(uint64_t seed) {
  Engine().seed(seed);
}

int Range(int min, int max) {
  if (max <= min) return min;
  // Own mapping rather than std::uniform_int_distribution, whose output differs between libraries.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Draws at or above the largest usable multiple of span are thrown away, or small remainders
  // would come up more often.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t x;
  do x = Engine()();
  while (x >= limit);
  return static_cast<int>(min + static_cast<int64_t>(x % span));
}

float Range(float min, float max) {
  double u =
      static_cast<double>(Engine()() >> 11) / static_cast<double>((1ULL << 53) - 1);  // [0, 1]
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

}  // namespace plat::random
