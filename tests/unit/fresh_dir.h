// A fresh folder under the system's temporary directory. The process id in its name keeps runs of
// the same test or benchmark from different checkouts (or parallel ctest jobs) out of each other's
// data.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

inline std::filesystem::path FreshTempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("toyhunt-" + name + "-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace testing_support
