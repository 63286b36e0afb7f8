// Shared by the fuzz targets: a private folder per process, the input written to a file there
// (the loaders read files), and quiet logs.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log/log.h"

namespace fuzz {

inline const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("toyhunt-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    plat::log::SetPrintToStderr(false);
    return d;
  }();
  return dir;
}

inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::filesystem::path file = WorkDir() / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file.string();
}

}  // namespace fuzz
