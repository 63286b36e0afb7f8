/*
 * Searches below a scene object by recursion, returning null for a null root or no match, and runs
 * a callback once the advert request returns.
 */
#include "util/game_util.h"

#include "host/adss.h"

namespace game {

plat::SceneObject* GameUtil::FindDeep(plat::SceneObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (plat::SceneObject* direct = root->FindChild(name)) return direct;
  for (size_t i = 0; i < root->ChildCount(); ++i)
    if (plat::SceneObject* found = FindDeep(root->Child(i), name)) return found;
  return nullptr;
}

void GameUtil::ShowCustomAdThen(const std::function<void()>& action,
                                plat::SceneObject* /*target*/) {
  ADSS::Ins()->ShowCustomAd();
  // Calling an empty std::function would throw.
  if (action) action();
}

}  // namespace game
