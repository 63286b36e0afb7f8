// The declaration of every stored key: names that differ only by case stay apart, the skin family
// matches only the spellings the game writes, the collision helper that later keys use, and the
// player's settings keys, which collide with no key of the design nor any object of a shipped
// scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "saved/keys.h"

namespace {

TEST(SavedKeys, FixedKeysAreDistinctAndKeepTheirCase) {
  std::set<std::string_view> names;
  for (const saved::KeyInfo& k : saved::kFixedKeys)
    EXPECT_TRUE(names.insert(k.name).second) << "declared twice: " << k.name;
  for (const char* pair : {"coin", "Coin", "level", "Level"})
    EXPECT_NE(saved::FindFixedKey(pair), nullptr) << pair;
  EXPECT_NE(saved::FindFixedKey("coin")->owner, saved::FindFixedKey("Coin")->owner);
  EXPECT_NE(saved::FindFixedKey("level")->owner, saved::FindFixedKey("Level")->owner);
  EXPECT_EQ(saved::FindFixedKey("beforeTime")->type, saved::KeyType::DecimalText);
  EXPECT_EQ(saved::FindFixedKey("COIN"), nullptr);
}

TEST(SavedKeys, SkinKeysAreExactlyTheSpellingsTheGameWrites) {
  struct Case {
    const char* name;
    bool skin;
  } cases[] = {
      {"skin0", true},   {"skin12", true},  {"skin-3", true},          {"skin2147483647", true},
      {"skin07", false}, {"skin+1", false}, {"skin", false},           {"Skin1", false},
      {"skin-0", false}, {"skin1a", false}, {"skin2147483648", false}, {"skins", false},
  };
  for (const Case& c : cases) EXPECT_EQ(saved::IsSkinKey(c.name), c.skin) << c.name;
  EXPECT_EQ(saved::Skins::Key(-3), "skin-3");
}

TEST(SavedKeys, UnlockNamesMustNotBeAnotherKey) {
  struct Case {
    const char* name;
    const char* complaint;  // part of the error; empty: allowed
  } cases[] = {
      {"coin", "progress key \"coin\""},
      {"Coin", "rewards key \"Coin\""},
      {"Level", "scene flow key"},
      {"beforeTime", "rewards key"},
      {"skin4", "skin key"},
      {"COIN", ""},
      {"按钮_挑战关卡", ""},
      {"宝箱", ""},
  };
  for (const Case& c : cases) {
    std::string error = saved::UnlockNameError(c.name);
    if (*c.complaint == '\0')
      EXPECT_EQ(error, "") << c.name;
    else
      EXPECT_NE(error.find(c.complaint), std::string::npos) << c.name << ": " << error;
  }
}

TEST(SavedKeys, CollidingKeysNamesEveryClashCaseSensitively) {
  const std::string unlocks[] = {"按钮_挑战关卡", "宝箱"};
  const std::string_view proposed[] = {"musicVolume", "TiLi", "tili", "宝箱", "skin9", "Skin9"};
  EXPECT_EQ(saved::CollidingKeys(proposed, unlocks),
            (std::vector<std::string>{"TiLi", "宝箱", "skin9"}));
}

// Every object name in the shipped scenes and templates: the unlock keys are object names, so a
// settings key that equals none of them can never be an unlock key of these scenes.
void CollectNames(const plat::Value& v, std::set<std::string>& out) {
  if (v.IsArray())
    for (const plat::Value& item : v.AsArray()) CollectNames(item, out);
  if (!v.IsObject()) return;
  if (const plat::Value* name = v.Find("name"); name && name->IsString())
    out.insert(name->AsString());
  for (const auto& [key, member] : v.AsObject()) CollectNames(member, out);
}

std::set<std::string> ShippedObjectNames() {
  std::set<std::string> names;
  for (const char* dir : {"scenes", "templates"})
    for (const auto& f :
         std::filesystem::directory_iterator(std::string(TOYHUNT_ASSET_DIR) + "/" + dir)) {
      std::ifstream in(f.path());
      std::stringstream text;
      text << in.rdbuf();
      plat::Value doc;
      std::string error;
      EXPECT_TRUE(plat::Value::FromJson(text.str(), doc, error)) << f.path() << ": " << error;
      CollectNames(doc, names);
    }
  return names;
}

TEST(SavedKeys, PlayerSettingsKeysCollideWithNoKeyOfTheDesign) {
  std::vector<std::string_view> settings;
  std::vector<std::string> designKeys;
  for (const saved::KeyInfo& k : saved::kFixedKeys)
    if (k.owner == saved::Owner::PlayerSettings)
      settings.push_back(k.name);
    else
      designKeys.emplace_back(k.name);
  ASSERT_EQ(settings.size(), 3u);
  std::set<std::string> objects = ShippedObjectNames();
  ASSERT_GT(objects.count("按钮_挑战关卡"), 0u) << "the mode buttons are among the names read";
  ASSERT_GT(objects.count("道具_双倍手电"), 0u) << "the video button's item too";
  for (std::string_view name : settings) {
    // A design key, a skin key or an object (unlock) name of that exact spelling.
    std::vector<std::string> clash;
    for (const std::string& k : designKeys)
      if (k == name) clash.push_back(k);
    if (saved::IsSkinKey(name)) clash.emplace_back(name);
    if (objects.count(std::string(name))) clash.emplace_back(name);
    EXPECT_TRUE(clash.empty()) << name << " collides";
    EXPECT_EQ(saved::FindFixedKey(name)->owner, saved::Owner::PlayerSettings);
  }
  // And an object named after one could not become an unlock key.
  EXPECT_NE(saved::UnlockNameError("setting.musicVolume").find("player settings key"),
            std::string::npos);
}

}  // namespace
