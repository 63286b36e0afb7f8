#include "progress/lvlmanager.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/nav/nav.h"

namespace {
constexpr int kLastSlot = 9;
}  // namespace

void lvlmanager::OnFirstRun() {
  plr = plat::engine().FindFirst<playerctr>();
  // The creatures roam between the slots, a crowd of them at a time: the ways there are worked
  // out once for all of them.
  if (auto* nav = plat::engine().system<plat::nav::NavSystem>()) {
    std::vector<plat::Vec3> slots;
    for (size_t i = 0; i < object().ChildCount(); ++i)
      if (plat::SceneObject* slot = object().Child(i)) slots.push_back(slot->position());
    nav->PrepareWaysTo(std::move(slots));
  }
  nextoy();
}

void lvlmanager::nextoy() {
  playerctr* player = plr.get();
  if (!player) return;
  const int k = player->toycount;
  if (k < 0 || k > kLastSlot) return;
  const auto index = static_cast<size_t>(k);
  // Each step needs the scene data before it; a gap abandons the rest of the refresh.
  plat::SceneObject* slot = object().Child(index);
  if (!slot) return;
  slot->SetActiveFlag(true);
  plat::Image* picture = img.get();
  if (!picture || index >= sp.size()) return;
  picture->sprite = sp[index];
  plat::Text* line = objerctiftxt.get();
  if (!line || index >= tx.size()) return;
  line->text = std::to_string(k + 1) + " 找到 " + tx[index];
  plat::Text* counter = count.get();
  if (!counter) return;
  counter->text = std::to_string(k) + "/10";
}

void lvlmanager::Describe(plat::TypeBuilder<lvlmanager>& t) {
  t.field(&lvlmanager::plr, "plr");
  t.field(&lvlmanager::sp, "sp");
  t.field(&lvlmanager::tx, "tx");
  t.field(&lvlmanager::img, "img");
  t.field(&lvlmanager::count, "count");
  t.field(&lvlmanager::objerctiftxt, "objerctiftxt");
  t.op(&lvlmanager::nextoy, "nextoy");
}

static plat::AutoRegister<lvlmanager> registered("lvlmanager");
