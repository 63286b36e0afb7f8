#include "app/game_app.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/diag/probe.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"

#ifndef TOYHUNT_ASSET_DIR
#define TOYHUNT_ASSET_DIR "assets"
#endif

namespace app {

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/toyhunt";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/toyhunt";
  return ".toyhunt-data";
}

std::string DefaultAssetDir() {
  return TOYHUNT_ASSET_DIR;
}

bool GameApp::Start(const Options& options, std::string& error) {
  options_ = options;
  std::string assets = options.assetDir.empty() ? DefaultAssetDir() : options.assetDir;
  plat::SetAssetRoot(assets);

  plat::settings::Clear();
  std::string settingsFile = assets + "/settings.json";
  if (std::filesystem::exists(settingsFile) && !plat::settings::LoadFile(settingsFile, error))
    return false;
  for (const auto& [k, v] : options.sets) plat::settings::Set(k, v);
  if (options.dev) plat::settings::Set("dev", "1");
  plat::settings::Set("headless", options.headless ? "1" : "0");

  if (options.seed) plat::random::Seed(*options.seed);
  if (!options.clock.empty()) {
    int64_t ms;
    std::optional<int> offset;
    if (!plat::clock::ParseIso8601(options.clock, ms, &offset)) {
      error = "--clock: not an ISO 8601 time: " + options.clock;
      return false;
    }
    plat::clock::SetNowUtcMs(ms);
    // A written offset is the device's zone unless --tz names one.
    if (offset && options.tz.empty()) {
      int off = *offset;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%c%02d:%02d", off < 0 ? '-' : '+', std::abs(off) / 3600,
                    std::abs(off) / 60 % 60);
      plat::clock::SetZone(buf);
    }
  }
  if (!options.tz.empty() && !plat::clock::SetZone(options.tz, &error)) {
    error = "--tz: " + error;
    return false;
  }

  engine_ = std::make_unique<plat::Engine>();
  plat::ui::RegisterTypes();
  plat::diag::RegisterTypes();

  std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  engine_->SetStore(plat::Store::Open(dataDir));

  std::string hostName =
      options.host.empty() ? (options.headless ? "record" : "none") : options.host;
  auto backend = plat::host::MakeBackend(hostName);
  if (!backend) {
    plat::log::EngineError("host backend \"" + hostName +
                           "\" is not available here; calls are dropped");
    backend = plat::host::MakeBackend("none");
  }
  plat::host::SetBackend(std::move(backend));
  engine_->AddSystem(std::make_unique<plat::host::HostSystem>());
  engine_->AddSystem(std::make_unique<plat::input::InputSystem>());
  plat::RunSystemInstallers(*engine_);

  std::string buildFile = options.buildFile.empty() ? assets + "/build.json" : options.buildFile;
  if (!engine_->UseBuildList(buildFile, error)) return false;
  if (!engine_->LoadSceneAtOnce(0)) {
    engine_->TakeLoadError();
    error.clear();  // the load wrote its own error line
    return false;
  }
  return true;
}

}  // namespace app
