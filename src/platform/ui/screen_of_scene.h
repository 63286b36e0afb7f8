// On the root of a UI that outlives the scene it came with (an object marked persistent): its
// screen is drawn and hit only while that scene is the active one. Away from it, whatever of the
// screen was open when the player left is hidden (UiRect.hidden: still active and running, only
// not drawn or hit); a direct child that opens afterwards, away from the scene, shows.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"

namespace plat {

class ScreenOfScene : public Component {
 public:
  void OnFirstRun() override;
  // After every per-frame step and invoke, so a panel opened in this frame shows in its drawing.
  void OnAfterFrame() override;

  bool away() const { return away_; }
  static void Describe(TypeBuilder<ScreenOfScene>& t);

 private:
  void Leave();
  void ShowNewlyOpened();
  void Return();

  int scene_ = 0;  // the scene handle active at the first run
  bool away_ = false;
  // Each direct child's own active flag at the last look, while away.
  std::vector<std::pair<ObjectRef, bool>> seen_;
};

}  // namespace plat
