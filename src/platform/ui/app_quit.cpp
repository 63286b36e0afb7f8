/*
 * Lets a button ask the engine to quit through a named operation, logging the player's choice
 * before the request.
 */
#include "platform/ui/app_quit.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace plat {
namespace {
AutoRegister<AppQuit> registered("AppQuit");
}  // namespace

void AppQuit::Quit() {
  log::Info("quit: the player leaves the app");
  engine().RequestQuit();
}

void AppQuit::Describe(TypeBuilder<AppQuit>& t) {
  t.op(&AppQuit::Quit, "Quit");
}

}  // namespace plat
