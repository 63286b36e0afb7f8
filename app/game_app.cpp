/*
 * Brings a run up in a fixed order and wraps its frames with recording. Start applies settings,
 * seed and clock first, then builds the engine with its store, host backend and systems, and loads
 * scene 0 after all of these. With a record path, StartRecording then writes a header from which a
 * replay rebuilds the options and the starting store. RunFrame brackets the engine's frame with
 * the recorder's two hooks, and FinishRecording appends the exit state. RunFrame and engine() need
 * a Start that got as far as building the engine.
 */
#include "app/game_app.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

#include "app/recorder.h"
#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/diag/crash_report.h"
#include "platform/diag/probe.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"

#ifndef TOYHUNT_ASSET_DIR
#define TOYHUNT_ASSET_DIR "assets"
#endif

namespace app {

// A variable that is set but empty counts as unset. With neither variable the folder is relative
// to the working directory.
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

namespace {

std::string UtcIso(int64_t ms) {
  plat::clock::DateTime t = plat::clock::ToUtc(ms);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return buf;
}

// The device zone as another machine can set it: the machine's own zone by its database name,
// or failing that its offset now.
std::string PortableZone() {
  const std::string& zone = plat::clock::ZoneName();
  // "localtime" only points at this machine's own setting, so it would mean another zone
  // elsewhere; the link's target gives the real name.
  if (zone != "localtime") return zone;
  std::error_code ec;
  std::string target = std::filesystem::read_symlink("/etc/localtime", ec).string();
  size_t at = target.find("zoneinfo/");
  // 9 is the length of "zoneinfo/": a link to /usr/share/zoneinfo/Europe/Paris gives Europe/Paris.
  // If /etc/localtime is a plain file, read_symlink sets ec and the offset below is used.
  if (!ec && at != std::string::npos) return target.substr(at + 9);
  int off = plat::clock::OffsetSeconds(plat::clock::NowUtcMs());
  char buf[16];
  // The sign is written apart from the digits, since dividing -1800 by 3600 gives 0 and would lose
  // it. -1800 becomes -00:30 and -12600 becomes -03:30.
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", off < 0 ? '-' : '+', std::abs(off) / 3600,
                std::abs(off) / 60 % 60);
  return buf;
}

// A replay starts from the recording's store, but never writes over a store that holds data.
void WriteStartStore(plat::Store& store, const std::vector<Options::StoredValue>& values,
                     const std::string& dataDir) {
  // Start does not stop for this: the replay goes on with the values already in the store.
  if (!store.Entries().empty()) {
    plat::log::EngineError("the store in " + dataDir +
                           " is not empty: the recording's starting store was not written");
    return;
  }
  for (const Options::StoredValue& v : values) {
    if (v.isInt)
      store.SetInt(v.key, v.intValue);
    else
      store.SetString(v.key, v.text);
  }
}

}  // namespace

GameApp::GameApp() = default;

GameApp::~GameApp() {
  // The engine must still exist here, because Finish reads the scene, the store and the player
  // from it.
  FinishRecording();
}

bool GameApp::Start(const Options& options, std::string& error) {
  // This copy can differ from the caller's options: a seed picked for a recording goes only here,
  // so the seed must be read from options_.
  options_ = options;
  // A recording names its seed, so a run without one picks one it can write down.
  if (!options_.record.empty() && !options_.seed) options_.seed = std::random_device{}();
  std::string assets = options.assetDir.empty() ? DefaultAssetDir() : options.assetDir;
  plat::SetAssetRoot(assets);

  // Drops values left by an earlier Start in the same process, which would otherwise mix with this
  // run's.
  plat::settings::Clear();
  std::string settingsFile = assets + "/settings.json";
  if (std::filesystem::exists(settingsFile) && !plat::settings::LoadFile(settingsFile, error))
    return false;
  // Later writes win: --set overrides the file, and the lines below override both. dev is written
  // only when the flag is on, so a value from the file or --set stands without it; headless is
  // written either way.
  for (const auto& [k, v] : options.sets) plat::settings::Set(k, v);
  if (options.dev) plat::settings::Set("dev", "1");
  plat::settings::Set("headless", options.headless ? "1" : "0");

  // Seeded before the first scene loads, so that random draws made during loading repeat as well.
  if (options_.seed) plat::random::Seed(*options_.seed);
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
      // The zone is set as text: a clock ending in +05:30 has the offset 19800, which is turned
      // back into "+05:30".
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
  if (!options_.startStore.empty()) WriteStartStore(engine_->store(), options_.startStore, dataDir);
  std::vector<plat::Store::Entry> storeAtStart;
  // Taken after a replay's starting values are in and before the first scene can change the store,
  // the same point at which a replay writes them.
  if (!options_.record.empty()) storeAtStart = engine_->store().Entries();

  std::string hostName =
      options.host.empty() ? (options.headless ? "record" : "none") : options.host;
  auto backend = plat::host::MakeBackend(hostName);
  // A backend that cannot be made is not a start-up failure: the run goes on with "none".
  if (!backend) {
    plat::log::EngineError("host backend \"" + hostName +
                           "\" is not available here; calls are dropped");
    backend = plat::host::MakeBackend("none");
  }
  engine_->AddSystem(std::make_unique<plat::host::HostSystem>(std::move(backend)));
  engine_->AddSystem(std::make_unique<plat::input::InputSystem>());
  plat::RunSystemInstallers(*engine_);

  std::string buildFile = options.buildFile.empty() ? assets + "/build.json" : options.buildFile;
  if (!engine_->UseBuildList(buildFile, error)) return false;
  if (!engine_->LoadSceneAtOnce(0)) {
    // The load error is taken and dropped; the empty error tells main to print nothing more.
    engine_->TakeLoadError();
    error.clear();  // the load wrote its own error line
    return false;
  }
  // The recorder opens only now: the replay loads scene 0 by itself, and the recorder hooks into
  // the host system added above.
  return options_.record.empty() || StartRecording(storeAtStart, error);
}

void GameApp::RunFrame(double dt) {
  // Must come before the engine's frame: it notes the input and frame length this frame will use,
  // which a replay has to set before it runs the same frame.
  if (recorder_) recorder_->BeforeFrame(dt);
  if (crashNextFrame_) std::raise(SIGSEGV);
  engine_->RunFrame(dt);
  if (recorder_) recorder_->AfterFrame(*engine_);
}

void GameApp::FinishRecording() {
  if (recorder_ && engine_) recorder_->Finish(*engine_);
  // Dropping the recorder unhooks its watchers and turns a later call, such as the destructor's,
  // into a no-op.
  recorder_.reset();
}

bool GameApp::StartRecording(const std::vector<plat::Store::Entry>& storeAtStart,
                             std::string& error) {
  // Repeats the default host chosen in Start. The two must agree, or a replay would run on another
  // host than the recording did.
  std::string host =
      options_.host.empty() ? (options_.headless ? "record" : "none") : options_.host;
  // The phone's host is not there on replay; its messages are in the recording.
  if (host == "jni") host = "record";
  // The seed is set here, because Start picks one whenever a record path is given. The line may
  // use only flags that ApplySessionLine accepts, or the recording cannot be replayed.
  std::string h = "# session --seed " + std::to_string(*options_.seed) + " --clock " +
                  UtcIso(plat::clock::NowUtcMs()) + " --tz " + QuoteArg(PortableZone()) +
                  " --host " + host;
  if (options_.dev) h += " --dev";
  for (const auto& [k, v] : options_.sets)
    if (k != "screen") h += " --set " + QuoteArg(k + "=" + v);  // the size in effect follows
  h += " --set screen=" + std::to_string(plat::screen::Width()) + "x" +
       std::to_string(plat::screen::Height());
  // These lines must follow the session line directly: the reader stops looking for store values
  // at the first line of another kind. Each starts with its own line break, as the recorder ends
  // the whole header with one.
  for (const plat::Store::Entry& e : storeAtStart)
    h += "\n# store " + QuoteArg(e.key) +
         (e.isInt ? " int " + std::to_string(e.intValue) : " string " + QuoteArg(e.stringValue));
  recorder_ = Recorder::Open(options_.record, h, error);
  if (!recorder_) return false;
  std::string dataDir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  // Named by the machine's time: the device clock may be set to any date.
  plat::diag::KeepCrashReport(options_.record,
                              dataDir + "/crash-" + std::to_string(std::time(nullptr)) + ".txt");
  return true;
}

}  // namespace app
