// Settings files: the input is read as assets/settings.json, then every kind of read is made.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file = fuzz::WriteInput("settings.json", data, size);
  plat::settings::Clear();
  std::string error;
  if (plat::settings::LoadFile(file, error)) {
    plat::settings::Get("screen");
    plat::settings::GetInt("host.dev.rewardDelay", 0);
  }
  return 0;
}
