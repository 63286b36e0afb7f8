/*
 * Runs the timed steps before the menu: the first splash of a process opens its policy panel after
 * a delay, and the consent screen loads the next scene by timer or on agreement. Delayed steps are
 * called by name, so the string given to CallLater must match the one registered in Describe.
 */
#include "host/startup_screens.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"

bool Splansh2024::isNoFirst = false;

namespace {
constexpr double kPolicyDelaySeconds = 2;
constexpr int kMenuBuildIndex = 2;
}  // namespace

void Splansh2024::OnFirstRun() {
  // Game log lines stay unprinted from here on; every splash run switches the log off again.
  plat::log::SetEnabled(false);
  if (isNoFirst) {
    object().SetActiveFlag(false);
    return;
  }
  isNoFirst = true;
  plat::log::Info("!isNoFirst");
  CallLater("ShowPolicyPanel", kPolicyDelaySeconds);
}

void Splansh2024::ShowPolicyPanel() {
  plat::log::Info("policyShow");
  // The panel is found by its position among the children, so reordering them changes what is
  // shown; without such a child nothing happens.
  if (plat::SceneObject* panel = object().Child(1)) panel->SetActiveFlag(true);
}

void Splansh2024::Describe(plat::TypeBuilder<Splansh2024>& t) {
  t.property("isNoFirst", [](const Splansh2024&) { return isNoFirst; });
  // By name so the delayed invoke can reach it.
  t.op(&Splansh2024::ShowPolicyPanel, "ShowPolicyPanel");
}

void VivoStart::OnFirstRun() {
  if (m_index == 0) CallLater("GoToPolicyScene", kPolicyDelaySeconds);
}

void VivoStart::Agree() {
  plat::log::Info("Agree: load menu scene 2");
  plat::engine().RequestSceneLoad(kMenuBuildIndex);
}

void VivoStart::GoToPolicyScene() {
  plat::engine().RequestSceneLoad("Policy");
}

void VivoStart::Describe(plat::TypeBuilder<VivoStart>& t) {
  t.field(&VivoStart::m_index, "m_index");
  t.op(&VivoStart::Agree, "Agree");
  t.op(&VivoStart::GoToPolicyScene, "GoToPolicyScene");
}

static plat::AutoRegister<Splansh2024> registeredSplash("Splansh2024");
static plat::AutoRegister<VivoStart> registeredConsent("VivoStart");
static plat::AutoRegister<MainCanvas> registeredCanvas("MainCanvas");
