#include "progress/uiend.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "saved/keys.h"

bool UIEND::curShow = false;

namespace {
// Level scenes start at this build index; 1 is the next-game scene and 2 the menu.
constexpr int kFirstLevelIndex = 3;
}  // namespace

void UIEND::OnFirstRun() {
  if (sps.empty()) return;
  int k = plat::random::Range(0, static_cast<int>(sps.size()));
  if (plat::Image* image = img.get()) image->sprite = sps[static_cast<size_t>(k)];
  curShow = !curShow;
  if (plat::SceneObject* child = object().Child(curShow ? 1 : 2)) child->SetActiveFlag(true);
}

void UIEND::RestartLevel() {
  plat::engine().RequestSceneLoad(plat::engine().ActiveSceneIndex());
}

void UIEND::NextLevel() {
  plat::Engine& e = plat::engine();
  int n = e.ActiveSceneIndex() + 1;
  int c = e.BuildSceneCount();
  if (n <= c - 1) {
    e.RequestSceneLoad(n);
    return;
  }
  saved::kSceneLevel.Set(1);
  // Any level but the last, the one just played; a single level scene draws itself.
  e.RequestSceneLoad(plat::random::Range(kFirstLevelIndex, c - 1));
}

void UIEND::Describe(plat::TypeBuilder<UIEND>& t) {
  t.field(&UIEND::sps, "sps");
  t.field(&UIEND::img, "img");
  t.property("curShow", [](const UIEND&) { return curShow; });
  t.op(&UIEND::RestartLevel, "RestartLevel");
  t.op(&UIEND::NextLevel, "NextLevel");
}

static plat::AutoRegister<UIEND> registered("UIEND");
