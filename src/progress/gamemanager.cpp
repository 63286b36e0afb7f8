/*
 * Keeps the progress numbers in the persistent store and none of them in the component, so a value
 * written before a scene reload is there for the next gamemanager. Creation claims the shared slot
 * and fills a fresh store with defaults; only then does the first run read the level and switch on
 * its content. Moving to another level is therefore a write followed by a reload of the active
 * scene.
 */
#include "progress/gamemanager.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "saved/keys.h"

plat::InstanceSlot<gamemanager> gamemanager::instance;

namespace {

void ReloadActiveScene() {
  plat::engine().RequestSceneLoad(plat::engine().ActiveSceneIndex());
}

}  // namespace

int32_t gamemanager::Following(int32_t n) {
  // Unsigned addition wraps by definition, while signed overflow would be undefined: 2147483647
  // becomes -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
}

gamemanager::~gamemanager() {
  // A handle left behind could name another component of a later engine (tests run several).
  instance.Release(*this);
}

void gamemanager::OnCreated() {
  instance.Take(*this);
  onstartfirsttime();
}

void gamemanager::OnFirstRun() {
  instantiateLevel();
}

void gamemanager::OnFrame() {
  // Shortcuts for testers only: a player's stray key press must not wipe or skip progress.
  const plat::input::InputSystem* in = plat::input::Running();
  if (!in || plat::settings::Get("dev") != "1") return;
  if (in->WasPressedThisFrame(plat::input::Key::A)) resetall();
  if (in->WasPressedThisFrame(plat::input::Key::N)) {
    // The raised number is stored before the range check. With five contents, level 4 becomes 5,
    // which stays stored while the scene is not reloaded.
    setLevel(Following(getLevel()));
    // The signed 64-bit cast keeps a negative level negative; compared with the unsigned size it
    // would turn into a huge number.
    if (getLevel() < static_cast<int64_t>(LevelsContenu.size())) ReloadActiveScene();
  }
}

int32_t gamemanager::getLevel() {
  return saved::kLevel.Get();
}
// Accepts any number, even one with no matching content; instantiateLevel does the range check
// when it reads it back.
void gamemanager::setLevel(int32_t nbr) {
  saved::kLevel.Set(nbr);
}
int32_t gamemanager::getcoin() {
  return saved::kCoin.Get();
}
void gamemanager::setcoin(int32_t nbr) {
  saved::kCoin.Set(nbr);
}
int32_t gamemanager::getskin(int32_t numSkin) {
  return saved::Skins::Get(numSkin);
}
void gamemanager::setskin(int32_t numSkin, int32_t active) {
  saved::Skins::Set(numSkin, active);
}
int32_t gamemanager::getactivSkin() {
  return saved::kActivSkin.Get();
}
void gamemanager::setactivSkin(int32_t activSkin) {
  saved::kActivSkin.Set(activSkin);
}
int32_t gamemanager::getMenuActive() {
  return saved::kMenu.Get();
}
void gamemanager::setMenuActive(int32_t nbr) {
  saved::kMenu.Set(nbr);
}
int32_t gamemanager::getpourcentage() {
  return saved::kPourcentage.Get();
}
void gamemanager::setpourcentage(int32_t pourcentage) {
  saved::kPourcentage.Set(pourcentage);
}
int32_t gamemanager::getcountActive() {
  return saved::kCount.Get();
}
void gamemanager::setcountActive(int32_t nbr) {
  saved::kCount.Set(nbr);
}
int32_t gamemanager::getplayerCounter() {
  return saved::kPlayerCounter.Get();
}
void gamemanager::setplayerCounter(int32_t nbr) {
  saved::kPlayerCounter.Set(nbr);
}

void gamemanager::onstartfirsttime() {
  using namespace saved;
  // Presence alone decides, not the value: the 0 written below is enough to make later calls
  // return here and leave saved progress untouched.
  if (kFirstTime.Present()) return;
  kCount.Set(1);
  kCoin.Set(0);
  kLevel.Set(0);
  kPlayerCounter.Set(0);
  kFirstTime.Set(0);
  kPourcentage.Set(0);
  kActivSkin.Set(0);
  Skins::Set(0, 1);
  for (int32_t i = 1; i < Skins::kCovered; ++i) Skins::Set(i, 0);
}

// Leaves kMenu and kSceneLevel as they are. kPlayerCounter is not written here either; it gets its
// 0 from onstartfirsttime once kFirstTime is gone.
void gamemanager::resetall() {
  using namespace saved;
  kCount.Set(1);
  kCoin.Set(0);
  kFirstTime.Delete();
  kPourcentage.Set(0);
  kLevel.Set(0);
  Skins::Set(0, 1);
  kActivSkin.Set(0);
  for (int32_t i = 1; i < Skins::kCovered; ++i) Skins::Set(i, 0);
  // The reloaded scene's gamemanager finds no "firsttime" and writes the full defaults.
  ReloadActiveScene();
}

void gamemanager::instantiateLevel() {
  int32_t n = getLevel();
  // With three contents, levels 0 to 2 switch on their element; a negative level, 3 or more, or an
  // empty reference shows nothing and is still logged.
  if (n >= 0 && n < static_cast<int64_t>(LevelsContenu.size()))
    if (plat::SceneObject* content = LevelsContenu[static_cast<size_t>(n)].get())
      content->SetActiveFlag(true);
  plat::log::Info(std::to_string(LevelsContenu.size()));
  plat::log::Info(std::to_string(n));
}

void gamemanager::LevelToLoad() {
  // Uses kSceneLevel, which is separate from the kLevel behind getLevel, and passes it as a scene
  // index, whereas homeSrc turns it into a scene name. An absent key loads index 1.
  plat::engine().RequestSceneLoad(saved::kSceneLevel.Present() ? saved::kSceneLevel.Get() : 1);
}

void gamemanager::Describe(plat::TypeBuilder<gamemanager>& t) {
  t.field(&gamemanager::LevelsContenu, "LevelsContenu");
  // Turns false for a gamemanager once a newer one has taken the slot.
  t.property("instanceSet", [](const gamemanager& g) { return instance.Holds(g); });
  t.op(&gamemanager::getLevel, "getLevel");
  t.op(&gamemanager::setLevel, "setLevel");
  t.op(&gamemanager::getcoin, "getcoin");
  t.op(&gamemanager::setcoin, "setcoin");
  t.op(&gamemanager::getskin, "getskin");
  t.op(&gamemanager::setskin, "setskin");
  t.op(&gamemanager::getactivSkin, "getactivSkin");
  t.op(&gamemanager::setactivSkin, "setactivSkin");
  t.op(&gamemanager::getMenuActive, "getMenuActive");
  t.op(&gamemanager::setMenuActive, "setMenuActive");
  t.op(&gamemanager::getpourcentage, "getpourcentage");
  t.op(&gamemanager::setpourcentage, "setpourcentage");
  t.op(&gamemanager::getcountActive, "getcountActive");
  t.op(&gamemanager::setcountActive, "setcountActive");
  t.op(&gamemanager::getplayerCounter, "getplayerCounter");
  t.op(&gamemanager::setplayerCounter, "setplayerCounter");
  t.op(&gamemanager::onstartfirsttime, "onstartfirsttime");
  t.op(&gamemanager::resetall, "resetall");
  t.op(&gamemanager::instantiateLevel, "instantiateLevel");
  t.op(&gamemanager::LevelToLoad, "LevelToLoad");
}

static plat::AutoRegister<gamemanager> registered("gamemanager");
