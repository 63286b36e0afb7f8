// Settings shipped with the build (assets/settings.json, a flat object of strings and numbers),
// each overridable from the command line with --set key=value.
#pragma once

#include <string>
#include <string_view>

namespace plat::settings {

bool LoadFile(const std::string& path, std::string& error);
void Set(std::string key, std::string value);
bool Has(std::string_view key);
std::string Get(std::string_view key, std::string_view fallback = "");
int GetInt(std::string_view key, int fallback);
void Clear();

}  // namespace plat::settings
