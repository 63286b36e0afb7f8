#include "progress/lvlmanager.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace {
constexpr int kLastSlot = 9;
}  // namespace

void lvlmanager::OnFirstRun() {
  plr = plat::engine().FindFirst<playerctr>();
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
