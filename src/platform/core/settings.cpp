/*
 * Keeps one process-wide map from key to text, which LoadFile and Set fill and the getters read.
 * The last write to a key wins, so an override given to Set must come after LoadFile. The map has
 * no lock, so writes must not overlap with reads on other threads.
 */
#include "platform/core/settings.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/value.h"

namespace plat::settings {
namespace {
std::map<std::string, std::string, std::less<>>& Values() {
  static std::map<std::string, std::string, std::less<>> v;
  return v;
}
}  // namespace

bool LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the settings file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  Value doc;
  if (!Value::FromJson(ss.str(), doc, error) || !doc.IsObject()) {
    error = path + ": " + (error.empty() ? "settings must be a JSON object" : error);
    return false;
  }
  // Values that are not strings are kept as their JSON text, so 30 becomes "30"; a null leaves the
  // key as it was.
  for (const auto& [k, v] : doc.AsObject()) {
    if (v.IsString())
      Values()[k] = v.AsString();
    else if (!v.IsNull())
      Values()[k] = v.ToJson();
  }
  return true;
}

void Set(std::string key, std::string value) {
  Values()[std::move(key)] = std::move(value);
}
bool Has(std::string_view key) {
  return Values().find(key) != Values().end();
}

std::string Get(std::string_view key, std::string_view fallback) {
  auto it = Values().find(key);
  return it == Values().end() ? std::string(fallback) : it->second;
}

int GetInt(std::string_view key, int fallback) {
  auto it = Values().find(key);
  if (it == Values().end()) return fallback;
  try {
    // stoi stops at the first character that does not fit, so "3.5" gives 3; text with no leading
    // number, or one out of int range, throws and gives the fallback.
    return std::stoi(it->second);
  } catch (...) {
    return fallback;
  }
}

void Clear() {
  Values().clear();
}

}  // namespace plat::settings
