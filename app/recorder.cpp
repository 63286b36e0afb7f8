/*
 * Writes a running game out as a driver script that replays it. Lines gather in pending_ from
 * several sides: Sync compares input and screen size with what was last recorded, the watchers add
 * pointer and host events as they happen, and Note adds commands it is given. A frame runs as
 * BeforeFrame, the engine's frame, then AfterFrame, which adds "frames 1" and sends the buffer to
 * the file. The order of lines is thus what ties each change to its frame. Finish adds
 * expectations that let a replay check its end state.
 */
#include "app/recorder.h"

#include <cstdio>

#include "platform/core/engine.h"
#include "platform/host/host.h"
#include "platform/input/player_input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/store/store.h"
#include "platform/ui/pointers.h"

namespace app {
namespace {

// Enough digits that the driver reads back the same float or double.
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
// Nine significant digits identify any float, as 17 do any double. The separate overload keeps the
// text short: 0.1f is written as 0.100000001.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// Hover shares the return after the switch, which also covers a value outside the enum.
const char* FeedName(plat::ui::PointerFeed f) {
  switch (f) {
    case plat::ui::PointerFeed::Down:
      return "down";
    case plat::ui::PointerFeed::Move:
      return "move";
    case plat::ui::PointerFeed::Up:
      return "up";
    case plat::ui::PointerFeed::Hover:
      break;
  }
  return "hover";
}

}  // namespace

// Puts back the quoting that Tokenize removes. An empty string needs quotes or it would vanish
// from the line, and a leading quote would be read as an opening one. The text a "b" becomes "a
// \"b\"". A line break is written as \n, so a value cannot split its script line in two.
std::string QuoteArg(const std::string& s) {
  bool plain = !s.empty() && s[0] != '"';
  for (char c : s)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') plain = false;
  if (plain) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out + "\"";
}

std::unique_ptr<Recorder> Recorder::Open(const std::string& path, const std::string& header,
                                         std::string& error) {
  auto file = plat::diag::SessionFile::Create(path, error);
  if (!file) {
    error = "--record: cannot write " + path + ": " + error;
    return nullptr;
  }
  std::unique_ptr<Recorder> r(new Recorder(path, std::move(file)));
  // The header goes in before a watcher can add anything, because a replay looks for the options
  // in the first line. It is written at once, so the file has them even if no frame completes.
  r->Line(header);
  r->Write();
  return r;
}

Recorder::Recorder(std::string path, std::unique_ptr<plat::diag::SessionFile> file)
    : path_(std::move(path)), file_(std::move(file)) {
  // The present state is the baseline: Sync writes only what differs from it later. The header
  // already names this screen size.
  input_ = plat::input::InputView::Read();
  screenWidth_ = plat::screen::Width();
  screenHeight_ = plat::screen::Height();
  plat::ui::WatchPointers([this](plat::ui::PointerFeed f, int id, plat::Vec2 at) {
    // Input or size changes made before this pointer event must stand before it in the script.
    Sync();
    if (f == plat::ui::PointerFeed::Hover)
      Line("hover " + Num(at.x) + " " + Num(at.y));
    else
      Line(std::string("touch ") + FeedName(f) + " " + std::to_string(id) + " " + Num(at.x) + " " +
           Num(at.y));
  });
  // Delivered inside the frame, so they land before that frame's "frames 1".
  if (auto* host = plat::SystemIfRunning<plat::host::HostSystem>())
    host->WatchDeliveries(
        [this](const std::string& object, const std::string& method, const std::string& value) {
          Line("host " + QuoteArg(object) + " " + QuoteArg(method) + " " + QuoteArg(value));
        });
}

Recorder::~Recorder() {
  // Both watchers hold a pointer to this recorder, so they have to be removed before it goes.
  plat::ui::WatchPointers(nullptr);
  if (auto* host = plat::SystemIfRunning<plat::host::HostSystem>()) host->WatchDeliveries(nullptr);
}

// Only adds to the buffer; the file is touched in Write.
void Recorder::Line(std::string line) {
  pending_ += line;
  pending_ += '\n';
}

void Recorder::Write() {
  std::string error;
  if (file_ && !file_->Append(pending_, error)) {
    // A full disk ends the recording, not the game.
    plat::log::EngineError("recording " + path_ + ": cannot write (" + error +
                           "); the recording stops here");
    // Without a file, later calls skip the append and just empty the buffer, so it does not grow
    // for the rest of the run.
    file_.reset();
  }
  pending_.clear();
}

// Writes a line for each value that changed since the last call, then makes the present state the
// new baseline. A stick held still for 100 frames gives one "input move" line, not 100.
void Recorder::Sync() {
  const plat::input::State& in = plat::input::InputView::Read();
  auto flag = [](bool b) { return b ? "1" : "0"; };
  if (!(in.move == input_.move)) Line("input move " + Num(in.move.x) + " " + Num(in.move.y));
  if (!(in.look == input_.look)) Line("input look " + Num(in.look.x) + " " + Num(in.look.y));
  if (in.jump != input_.jump) Line(std::string("input jump ") + flag(in.jump));
  if (in.sprint != input_.sprint) Line(std::string("input sprint ") + flag(in.sprint));
  if (in.analogMovement != input_.analogMovement)
    Line(std::string("input analog ") + flag(in.analogMovement));
  if (in.scheme != input_.scheme) Line("input scheme " + QuoteArg(in.scheme));
  input_ = in;
  int w = plat::screen::Width(), h = plat::screen::Height();
  if (w != screenWidth_ || h != screenHeight_)
    Line("screen " + std::to_string(w) + " " + std::to_string(h));
  screenWidth_ = w;
  screenHeight_ = h;
}

void Recorder::Note(const std::vector<std::string>& tokens) {
  std::string line;
  // The tokens have lost their quotes, so each is quoted again where needed and the line splits
  // into the same tokens on replay.
  for (const std::string& t : tokens) line += (line.empty() ? "" : " ") + QuoteArg(t);
  Line(line);
}

void Recorder::BeforeFrame(double dt) {
  Sync();
  // A steady frame length is written once, while varying real-time frames get a line at each
  // change.
  if (dt != dt_) Line("dt " + Num(dt));
  dt_ = dt;
}

void Recorder::AfterFrame(plat::Engine& engine) {
  // The presses are known only once the frame has run, yet they are written ahead of its "frames
  // 1", so that the replay presses the keys before running that frame.
  if (const auto* in = engine.system<plat::input::InputSystem>())
    for (int k = 0; k < static_cast<int>(plat::input::Key::Count); ++k) {
      auto key = static_cast<plat::input::Key>(k);
      if (in->WasPressedThisFrame(key)) Line(std::string("key ") + plat::input::KeyName(key));
    }
  Line("frames 1");
  // The game loads scenes by itself on replay too; the check stops a replay where it drifts.
  if (engine.ActiveSceneName() != scene_) {
    scene_ = engine.ActiveSceneName();
    Line("expect scene " + QuoteArg(scene_));
  }
  // Writing here means no line of a finished frame waits in the buffer for the next one.
  Write();
}

void Recorder::Finish(plat::Engine& engine) {
  // A second call would add the expectations twice.
  if (finished_) return;
  finished_ = true;
  // Picks up changes made since the last frame began, before the expectations are written.
  Sync();
  Line("# the state at exit");
  Line("expect scene " + QuoteArg(engine.ActiveSceneName()));
  Line("expect timescale " + Num(engine.timeScale()));
  // Unlike the header's store lines, these carry no type word.
  for (const plat::Store::Entry& e : engine.store().Entries())
    Line("expect store " + QuoteArg(e.key) + " " +
         (e.isInt ? std::to_string(e.intValue) : QuoteArg(e.stringValue)));
  // A scene without this controller gets no position or rotation check; with several, only the
  // first one found is used.
  auto players = engine.FindAllByTypeName("FirstPersonController", true);
  if (!players.empty()) {
    const plat::SceneObject& p = players.front()->object();
    plat::Vec3 at = p.position(), angles = p.worldEuler();
    Line("expect position @FirstPersonController " + Num(at.x) + " " + Num(at.y) + " " + Num(at.z) +
         " 0.0001");
    Line("expect rotation @FirstPersonController " + Num(angles.x) + " " + Num(angles.y) + " " +
         Num(angles.z) + " 0.001");
  }
  Write();
}

}  // namespace app
