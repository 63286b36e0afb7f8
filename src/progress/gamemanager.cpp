#include "progress/gamemanager.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/store/store.h"

plat::Ref<gamemanager> gamemanager::instance;

namespace {

plat::Store& Store() {
  return plat::engine().store();
}

std::string SkinKey(int32_t numSkin) {
  return "skin" + std::to_string(numSkin);
}

void ReloadActiveScene() {
  plat::engine().RequestSceneLoad(plat::engine().ActiveSceneIndex());
}

// Skins 1..8 are covered by the first-run and reset steps; skin 0 starts owned.
constexpr int32_t kSkinCount = 9;

}  // namespace

int32_t gamemanager::Following(int32_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
}

gamemanager::~gamemanager() {
  // A handle left behind could name another component of a later engine (tests run several).
  if (instance.id() == id()) instance = {};
}

void gamemanager::OnCreated() {
  instance = this;
  onstartfirsttime();
}

void gamemanager::OnFirstRun() {
  instantiateLevel();
}

void gamemanager::OnFrame() {
  // Shortcuts for testers only: a player's stray key press must not wipe or skip progress.
  if (plat::settings::Get("dev") != "1") return;
  if (plat::input::WasPressedThisFrame(plat::input::Key::A)) resetall();
  if (plat::input::WasPressedThisFrame(plat::input::Key::N)) {
    setLevel(Following(getLevel()));
    if (getLevel() < static_cast<int64_t>(LevelsContenu.size())) ReloadActiveScene();
  }
}

int32_t gamemanager::getLevel() {
  return Store().GetInt("level");
}
void gamemanager::setLevel(int32_t nbr) {
  Store().SetInt("level", nbr);
}
int32_t gamemanager::getcoin() {
  return Store().GetInt("coin");
}
void gamemanager::setcoin(int32_t nbr) {
  Store().SetInt("coin", nbr);
}
int32_t gamemanager::getskin(int32_t numSkin) {
  return Store().GetInt(SkinKey(numSkin));
}
void gamemanager::setskin(int32_t numSkin, int32_t active) {
  Store().SetInt(SkinKey(numSkin), active);
}
int32_t gamemanager::getactivSkin() {
  return Store().GetInt("activSkin");
}
void gamemanager::setactivSkin(int32_t activSkin) {
  Store().SetInt("activSkin", activSkin);
}
int32_t gamemanager::getMenuActive() {
  return Store().GetInt("menu");
}
void gamemanager::setMenuActive(int32_t nbr) {
  Store().SetInt("menu", nbr);
}
int32_t gamemanager::getpourcentage() {
  return Store().GetInt("pourcentage");
}
void gamemanager::setpourcentage(int32_t pourcentage) {
  Store().SetInt("pourcentage", pourcentage);
}
int32_t gamemanager::getcountActive() {
  return Store().GetInt("count");
}
void gamemanager::setcountActive(int32_t nbr) {
  Store().SetInt("count", nbr);
}
int32_t gamemanager::getplayerCounter() {
  return Store().GetInt("playerCounter");
}
void gamemanager::setplayerCounter(int32_t nbr) {
  Store().SetInt("playerCounter", nbr);
}

void gamemanager::onstartfirsttime() {
  plat::Store& s = Store();
  if (s.Has("firsttime")) return;
  s.SetInt("count", 1);
  s.SetInt("coin", 0);
  s.SetInt("level", 0);
  s.SetInt("playerCounter", 0);
  s.SetInt("firsttime", 0);
  s.SetInt("pourcentage", 0);
  s.SetInt("activSkin", 0);
  s.SetInt("skin0", 1);
  for (int32_t i = 1; i < kSkinCount; ++i) s.SetInt(SkinKey(i), 0);
}

void gamemanager::resetall() {
  plat::Store& s = Store();
  s.SetInt("count", 1);
  s.SetInt("coin", 0);
  s.Delete("firsttime");
  s.SetInt("pourcentage", 0);
  s.SetInt("level", 0);
  s.SetInt("skin0", 1);
  s.SetInt("activSkin", 0);
  for (int32_t i = 1; i < kSkinCount; ++i) s.SetInt(SkinKey(i), 0);
  // The reloaded scene's gamemanager finds no "firsttime" and writes the full defaults.
  ReloadActiveScene();
}

void gamemanager::instantiateLevel() {
  int32_t n = getLevel();
  if (n >= 0 && n < static_cast<int64_t>(LevelsContenu.size()))
    if (plat::SceneObject* content = LevelsContenu[static_cast<size_t>(n)].get())
      content->SetActiveFlag(true);
  plat::log::Info(std::to_string(LevelsContenu.size()));
  plat::log::Info(std::to_string(n));
}

void gamemanager::LevelToLoad() {
  plat::Store& s = Store();
  plat::engine().RequestSceneLoad(s.Has("Level") ? s.GetInt("Level") : 1);
}

void gamemanager::Describe(plat::TypeBuilder<gamemanager>& t) {
  t.field(&gamemanager::LevelsContenu, "LevelsContenu");
  t.property("instanceSet", [](const gamemanager& g) { return instance.get() == &g; });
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
