// Every key the game keeps in the engine's store, declared here and nowhere else: the fixed keys
// with their type, the value an absent key reads as and the subsystem that owns them, and the two
// key families (skins by number, unlocks by object name). Game code reads and writes the store
// only through these accessors.
//
// Keys are case-sensitive: "coin" (progress) and "Coin" (wallet), "level" (level content) and
// "Level" (scene flow) are four different keys.
//
// To add a key: declare it below and list it in kFixedKeys. A later key must collide with no key
// here, nor with an unlock key that a scene uses (CollidingKeys says which do).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace saved {

enum class Owner { Progress, SceneFlow, Rewards, Unlocks, PlayerSettings };
const char* OwnerName(Owner owner);

// What a stored value is. DecimalText is a number kept as its decimal digits in a string value.
enum class KeyType { Int, DecimalText };

// A fixed key as the table lists it.
struct KeyInfo {
  std::string_view name;
  KeyType type;
  std::string_view absentValue;  // what a read gives for an absent key, as text
  Owner owner;
};

// A 32-bit signed integer; absent (or a string) reads as `absent`, which `absentText` spells.
class IntKey {
 public:
  constexpr IntKey(std::string_view name, Owner owner, int32_t absent = 0,
                   std::string_view absentText = "0")
      : name_(name), owner_(owner), absent_(absent), absentText_(absentText) {}
  std::string_view name() const { return name_; }
  constexpr KeyInfo info() const { return {name_, KeyType::Int, absentText_, owner_}; }

  int32_t Get() const;
  void Set(int32_t value) const;
  bool Present() const;
  void Delete() const;

 private:
  std::string_view name_;
  Owner owner_;
  int32_t absent_;
  std::string_view absentText_;
};

// A number kept as decimal text; absent reads as "0". The text is handed back as stored, so the
// reader decides what to do with one that is not a number.
class DecimalTextKey {
 public:
  constexpr DecimalTextKey(std::string_view name, Owner owner) : name_(name), owner_(owner) {}
  std::string_view name() const { return name_; }
  constexpr KeyInfo info() const { return {name_, KeyType::DecimalText, "0", owner_}; }

  std::string Text() const;
  void Set(int64_t value) const;

 private:
  std::string_view name_;
  Owner owner_;
};

// ---- Progress (gamemanager) --------------------------------------------------------------------
inline constexpr IntKey kFirstTime{"firsttime", Owner::Progress};  // only its presence matters
inline constexpr IntKey kCount{"count", Owner::Progress};
inline constexpr IntKey kCoin{"coin", Owner::Progress};
inline constexpr IntKey kLevel{"level", Owner::Progress};  // level-content index
inline constexpr IntKey kPlayerCounter{"playerCounter", Owner::Progress};
inline constexpr IntKey kPourcentage{"pourcentage", Owner::Progress};
inline constexpr IntKey kActivSkin{"activSkin", Owner::Progress};
inline constexpr IntKey kMenu{"menu", Owner::Progress};

// ---- Scene flow (end panel, home screen, LevelToLoad) -----------------------------------------
inline constexpr IntKey kSceneLevel{"Level", Owner::SceneFlow};

// ---- Rewards (AdMore) ---------------------------------------------------------------------------
inline constexpr IntKey kWalletCoin{"Coin", Owner::Rewards};
inline constexpr IntKey kTiLi{"TiLi", Owner::Rewards};
inline constexpr IntKey kTiLiFirst{"TiLiFirst", Owner::Rewards};
inline constexpr DecimalTextKey kBeforeTime{"beforeTime", Owner::Rewards};  // ms since 1970, UTC
inline constexpr IntKey kSignInDay{"DAY", Owner::Rewards};    // day of the month last signed
inline constexpr IntKey kSignInWeek{"WEEK", Owner::Rewards};  // days signed in the current week

// ---- Player settings (PlayerSettings) ----------------------------------------------------------
// Percentages. Their names are no key, object name or unlock key of the game's design: a dotted
// lower-case prefix that no design key or scene object uses (a test checks every shipped scene).
inline constexpr IntKey kMusicVolume{"setting.musicVolume", Owner::PlayerSettings, 80, "80"};
inline constexpr IntKey kEffectsVolume{"setting.effectsVolume", Owner::PlayerSettings, 100, "100"};
inline constexpr IntKey kLookSensitivity{"setting.lookSensitivity", Owner::PlayerSettings, 100,
                                         "100"};

inline constexpr std::array kFixedKeys{
    kFirstTime.info(),     kCount.info(),           kCoin.info(),       kLevel.info(),
    kPlayerCounter.info(), kPourcentage.info(),     kActivSkin.info(),  kMenu.info(),
    kSceneLevel.info(),    kWalletCoin.info(),      kTiLi.info(),       kTiLiFirst.info(),
    kBeforeTime.info(),    kSignInDay.info(),       kSignInWeek.info(), kMusicVolume.info(),
    kEffectsVolume.info(), kLookSensitivity.info(),
};

// ---- Families
// ------------------------------------------------------------------------------------

// Skin flags: "skin" followed at once by the number in decimal ("skin7", "skin12", "skin-3").
// Owned by progress; the first-run and reset steps cover skins 0 to 8.
struct Skins {
  static constexpr std::string_view kPrefix = "skin";
  static constexpr int32_t kCovered = 9;  // skins 0..8
  static std::string Key(int32_t number);
  static int32_t Get(int32_t number);
  static void Set(int32_t number, int32_t value);
};

// Unlocks: a key named after a scene object (a mode button, or the item a video button sits on),
// 1 once unlocked. Such an object must not bear the name of any other key of the game; the scene
// loader refuses a scene where one does (UnlockNameError).
struct Unlocks {
  static int32_t Get(std::string_view objectName);
  static void Set(std::string_view objectName, int32_t value);
};

// ---- Checks
// --------------------------------------------------------------------------------------

// The fixed key of that exact name, or null. A skin key ("skin" + a decimal number) counts as the
// skin family's.
const KeyInfo* FindFixedKey(std::string_view name);
bool IsSkinKey(std::string_view name);
// Why an object of that name cannot serve as an unlock key; empty when it can.
std::string UnlockNameError(std::string_view objectName);
// Of `names`, those equal (case-sensitive) to a key of the game: a fixed key, a skin key, or one
// of `unlockNames` (the unlock keys that scenes use).
std::vector<std::string> CollidingKeys(std::span<const std::string_view> names,
                                       std::span<const std::string> unlockNames);

}  // namespace saved
