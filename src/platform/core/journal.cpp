#include "platform/core/journal.h"

#include <map>
#include <mutex>

namespace plat::journal {
namespace {
std::mutex gMutex;
std::map<std::string, std::vector<std::string>, std::less<>>& Channels() {
  static std::map<std::string, std::vector<std::string>, std::less<>> c;
  return c;
}
}  // namespace

void Record(std::string_view channel, std::string entry) {
  std::lock_guard lock(gMutex);
  auto it = Channels().find(channel);
  if (it == Channels().end()) it = Channels().emplace(std::string(channel), std::vector<std::string>{}).first;
  it->second.push_back(std::move(entry));
}

const std::vector<std::string>& Entries(std::string_view channel) {
  std::lock_guard lock(gMutex);
  auto it = Channels().find(channel);
  if (it == Channels().end()) it = Channels().emplace(std::string(channel), std::vector<std::string>{}).first;
  return it->second;
}

void Clear() {
  std::lock_guard lock(gMutex);
  Channels().clear();
}

}  // namespace plat::journal
