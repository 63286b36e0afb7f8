// Persistent key-value store for settings and progress. Every Set/Delete is committed before it
// returns, so a crash or a killed process keeps everything already written. Methods never throw;
// failures are reported with plat::log::EngineError and leave the stored data as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Store {
 public:
  // Opens or creates "store.db" in dir (dir created if missing). A file that cannot be used (not a
  // database, damaged, cannot be opened) is renamed aside with its -wal/-shm, never deleted, and a
  // fresh store opens in its place; one error line says where the old file went. If no file can be
  // used at all the store lives in memory for this run, so callers never get null.
  static std::unique_ptr<Store> Open(const std::filesystem::path& dir);
  ~Store();

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  bool Has(std::string_view key);
  // Absent, or present with the other type: fallback.
  int32_t GetInt(std::string_view key, int32_t fallback = 0);
  std::string GetString(std::string_view key, std::string_view fallback = "");
  // Either setter replaces a value of either type.
  void SetInt(std::string_view key, int32_t value);
  void SetString(std::string_view key, std::string_view value);
  void Delete(std::string_view key);
  void DeleteAll();

  // For dumps and the automation driver: every key with its value, ordered by key.
  struct Entry {
    std::string key;
    bool isInt = false;
    int32_t intValue = 0;
    std::string stringValue;
  };
  std::vector<Entry> Entries();
  std::optional<Entry> Find(std::string_view key);

  // The database file, even when the store had to fall back to memory.
  const std::filesystem::path& File() const;

 private:
  struct Impl;
  explicit Store(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
