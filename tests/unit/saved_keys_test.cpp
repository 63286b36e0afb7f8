// The declaration of every stored key: names that differ only by case stay apart, the skin family
// matches only the spellings the game writes, and the collision helper that later keys use.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

}  // namespace
