#include "progress/ui_manager.h"

#include "platform/core/engine.h"
#include "progress/gamemanager.h"

plat::InstanceSlot<UiManager> UiManager::instance;

UiManager::~UiManager() {
  // A handle left behind could name another component of a later engine (tests run several),
  // which would then hold the slot against this scene's HUD.
  instance.Release(*this);
}

void UiManager::OnCreated() {
  instance.TakeIfFree(*this);
}

void UiManager::OnFirstRun() {
  plat::engine().SetTimeScale(1);
}

void UiManager::TimtScale(bool isOne) {
  plat::engine().SetTimeScale(isOne ? 1.0f : 0.0f);
}

void UiManager::ShowTip() {
  plat::engine().SetTimeScale(0);
  if (plat::SceneObject* tip = object().FindChild("PanelTip")) tip->SetActiveFlag(true);
}

void UiManager::shootpower() {
  plat::SceneObject* spawn = t1.get();
  if (!bullet || !spawn) return;
  plat::engine().CopyTemplate(bullet, spawn->position(), spawn->rotation(), t2.get());
}

void UiManager::btn_retry() {
  plat::engine().RequestSceneLoad(plat::engine().ActiveSceneIndex());
}

void UiManager::nxtlvlgame() {
  plat::engine().RequestSceneLoad(1);
}

void UiManager::nextlvl() {
  gamemanager* gm = gamemanager::instance.get();
  if (!gm) return;
  gm->setLevel(gamemanager::Following(gm->getLevel()));
  // Past the last content the raised number stays stored and the scene stays.
  if (gm->getLevel() < static_cast<int64_t>(gm->LevelsContenu.size()))
    plat::engine().RequestSceneLoad(plat::engine().ActiveSceneIndex());
}

void UiManager::Describe(plat::TypeBuilder<UiManager>& t) {
  t.field(&UiManager::winpanel, "winpanel");
  t.field(&UiManager::bullet, "bullet");
  t.field(&UiManager::t1, "t1");
  t.field(&UiManager::t2, "t2");
  t.property("isInstance", [](const UiManager& u) { return instance.Holds(u); });
  t.op(&UiManager::TimtScale, "TimtScale");
  t.op(&UiManager::ShowTip, "ShowTip");
  t.op(&UiManager::shootpower, "shootpower");
  t.op(&UiManager::btn_retry, "btn_retry");
  t.op(&UiManager::nxtlvlgame, "nxtlvlgame");
  t.op(&UiManager::nextlvl, "nextlvl");
}

static plat::AutoRegister<UiManager> registered("UiManager");
