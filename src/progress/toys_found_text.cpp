#include "progress/toys_found_text.h"

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"
#include "progress/playerctr.h"

namespace {
plat::AutoRegister<ToysFoundText> registered("ToysFoundText");
}  // namespace

void ToysFoundText::OnEnabled() {
  plat::Text* label = object().Get<plat::Text>();
  // The player object is switched off by the freezing creature's catch: count it all the same.
  playerctr* player = plat::engine().FindFirst<playerctr>(true);
  if (!label || !player) return;
  label->text = prefix + std::to_string(player->toycount) + suffix;
}

void ToysFoundText::Describe(plat::TypeBuilder<ToysFoundText>& t) {
  t.field(&ToysFoundText::prefix, "prefix");
  t.field(&ToysFoundText::suffix, "suffix");
}
