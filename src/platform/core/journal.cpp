/*
 * Keeps a vector of strings per channel under one mutex, beside a count of what each channel has
 * lost, so an entry's position over the whole run is EntriesBefore plus its index in Entries.
 */
#include "platform/core/journal.h"

#include <map>
#include <mutex>

namespace plat::journal {
namespace {
std::mutex gMutex;
constexpr size_t kLimit = 100000;
std::map<std::string, std::vector<std::string>, std::less<>>& Channels() {
  static std::map<std::string, std::vector<std::string>, std::less<>> c;
  return c;
}
std::map<std::string, size_t, std::less<>>& Dropped() {
  static std::map<std::string, size_t, std::less<>> d;
  return d;
}
}  // namespace

void Record(std::string_view channel, std::string entry) {
  std::lock_guard lock(gMutex);
  auto it = Channels().find(channel);
  if (it == Channels().end())
    it = Channels().emplace(std::string(channel), std::vector<std::string>{}).first;
  // A full channel loses its older half at once, so the costly shift is not repeated on each call:
  // at 100000 entries, 50000 go and EntriesBefore rises by 50000.
  if (it->second.size() >= kLimit) {
    it->second.erase(it->second.begin(), it->second.begin() + kLimit / 2);
    Dropped()[it->first] += kLimit / 2;
  }
  it->second.push_back(std::move(entry));
}

const std::vector<std::string>& Entries(std::string_view channel) {
  std::lock_guard lock(gMutex);
  auto it = Channels().find(channel);
  if (it == Channels().end())
    it = Channels().emplace(std::string(channel), std::vector<std::string>{}).first;
  return it->second;
}

size_t EntriesBefore(std::string_view channel) {
  std::lock_guard lock(gMutex);
  auto it = Dropped().find(channel);
  return it == Dropped().end() ? 0 : it->second;
}

void Clear() {
  std::lock_guard lock(gMutex);
  // Cleared entries count as dropped, so positions keep rising across a Clear.
  for (auto& [name, entries] : Channels()) Dropped()[name] += entries.size();
  Channels().clear();
}

}  // namespace plat::journal
