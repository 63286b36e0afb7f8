// The screens shown before the menu: the splash with its privacy panel, the consent screen, and
// MainCanvas, a marker for the main canvas object.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

class Splansh2024 : public plat::Component {
 public:
  // The splash has been shown in this process; later splashes hide at once.
  static bool isNoFirst;

  void OnFirstRun() override;

  static void Describe(plat::TypeBuilder<Splansh2024>& t);

 private:
  void ShowPolicyPanel();
};

class VivoStart : public plat::Component {
 public:
  // 0: move on to "Policy" by itself after 2 s; anything else: wait for Agree().
  int32_t m_index = 0;

  void OnFirstRun() override;
  void Agree();

  static void Describe(plat::TypeBuilder<VivoStart>& t);

 private:
  void GoToPolicyScene();
};

class MainCanvas : public plat::Component {
 public:
  static void Describe(plat::TypeBuilder<MainCanvas>&) {}
};
