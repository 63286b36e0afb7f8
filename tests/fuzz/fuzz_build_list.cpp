// Build lists: the input is read as a build list, and each scene it names is looked up.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/core/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file = fuzz::WriteInput("build.json", data, size);
  plat::BuildList list;
  std::string error;
  if (plat::BuildList::Load(file, list, error)) {
    for (const auto& e : list.named) list.ByName(e.name);
    list.ByIndex(static_cast<int>(list.indexed.size()) - 1);
  }
  return 0;
}
