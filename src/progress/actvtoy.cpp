/*
 * Switches on at most one child at first run and switches none off, so children already active
 * stay active.
 */
#include "progress/actvtoy.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

void actvtoy::OnFirstRun() {
  plr = plat::engine().FindFirst<playerctr>();
  playerctr* player = plr.get();
  // The sign test must come before the cast below, where -1 would become a huge index.
  if (!player || player->toycount < 0) return;
  if (plat::SceneObject* child = object().Child(static_cast<size_t>(player->toycount)))
    child->SetActiveFlag(true);
}

void actvtoy::Describe(plat::TypeBuilder<actvtoy>& t) {
  t.field(&actvtoy::plr, "plr");
}

static plat::AutoRegister<actvtoy> registered("actvtoy");
