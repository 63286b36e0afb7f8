/*
 * Passes typed reads and writes through to the engine's store, and checks names against the keys
 * the game already uses. The accessors keep no copy of a value, so each call asks the store again.
 * The name checks work on the fixed table and the skin spelling without reading the store; names
 * of unlock keys in use come from the caller.
 */
#include "saved/keys.h"

#include <algorithm>
#include <charconv>

#include "platform/core/engine.h"
#include "platform/store/store.h"

namespace saved {
namespace {

plat::Store& Store() {
  return plat::engine().store();
}

}  // namespace

const char* OwnerName(Owner owner) {
  switch (owner) {
    case Owner::Progress:
      return "progress";
    case Owner::SceneFlow:
      return "scene flow";
    case Owner::Rewards:
      return "rewards";
    case Owner::Unlocks:
      return "unlocks";
    case Owner::PlayerSettings:
      return "player settings";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "?";
}

int32_t IntKey::Get() const {
  return Store().GetInt(name_, absent_);
}
void IntKey::Set(int32_t value) const {
  Store().SetInt(name_, value);
}
bool IntKey::Present() const {
  // Tells an absent key from one that holds the absent value, which Get cannot.
  return Store().Has(name_);
}
void IntKey::Delete() const {
  Store().Delete(name_);
}

std::string DecimalTextKey::Text() const {
  return Store().GetString(name_, "0");
}
void DecimalTextKey::Set(int64_t value) const {
  Store().SetString(name_, std::to_string(value));
}

std::string Skins::Key(int32_t number) {
  return std::string(kPrefix) + std::to_string(number);
}
int32_t Skins::Get(int32_t number) {
  return Store().GetInt(Key(number));
}
void Skins::Set(int32_t number, int32_t value) {
  Store().SetInt(Key(number), value);
}

int32_t Unlocks::Get(std::string_view objectName) {
  return Store().GetInt(objectName, 0);
}
void Unlocks::Set(std::string_view objectName, int32_t value) {
  Store().SetInt(objectName, value);
}

const KeyInfo* FindFixedKey(std::string_view name) {
  auto it = std::find_if(kFixedKeys.begin(), kFixedKeys.end(),
                         [&](const KeyInfo& k) { return k.name == name; });
  // The pointer leads into the static table, so it stays valid for the whole run.
  return it == kFixedKeys.end() ? nullptr : &*it;
}

// Only the spellings Skins::Key produces: no padding, no plus sign, within 32 bits.
bool IsSkinKey(std::string_view name) {
  if (!name.starts_with(Skins::kPrefix)) return false;
  std::string_view digits = name.substr(Skins::kPrefix.size());
  int32_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Formatting the number again rejects other spellings: "skin07" parses to 7, but Key(7) is
  // "skin7". A bare "skin" already fails in from_chars.
  return ec == std::errc() && end == digits.data() + digits.size() && Skins::Key(n) == name;
}

std::string UnlockNameError(std::string_view objectName) {
  if (const KeyInfo* k = FindFixedKey(objectName))
    return "the name \"" + std::string(objectName) + "\" is used as an unlock key but is the " +
           OwnerName(k->owner) + " key \"" + std::string(k->name) + "\"";
  if (IsSkinKey(objectName))
    return "the name \"" + std::string(objectName) +
           "\" is used as an unlock key but is a skin key of progress";
  return {};
}

std::vector<std::string> CollidingKeys(std::span<const std::string_view> names,
                                       std::span<const std::string> unlockNames) {
  std::vector<std::string> out;
  for (std::string_view n : names) {
    bool unlock = std::find(unlockNames.begin(), unlockNames.end(), n) != unlockNames.end();
    // Keeps the order of the names given, and a name given twice is reported twice.
    if (FindFixedKey(n) || IsSkinKey(n) || unlock) out.emplace_back(n);
  }
  return out;
}

}  // namespace saved
