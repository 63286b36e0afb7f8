/*
 * Sends every line through Write, which under one mutex appends it to the capture and, if printing
 * is allowed, copies it to a ring of recent lines and to stderr. The ring lives outside LogState
 * so that WriteRecentPrinted can read it without the mutex. The dropped counter grows whenever
 * lines leave the capture, so dropped plus an index in the capture is a line's number since the
 * start.
 */
#include "platform/log/log.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace plat::log {
namespace {

struct LogState {
  std::mutex mutex;  // the web and store threads may log too
  bool enabled = true;
  bool toStderr = true;
  std::vector<Line> captured;
  size_t dropped = 0;
};

constexpr size_t kCaptureLimit = 100000;

// Fixed storage, so a signal handler can read it without allocating or locking.
constexpr size_t kRecent = 64, kRecentBytes = 240;
char gRecent[kRecent][kRecentBytes + 1];
std::atomic<size_t> gRecentCount{0};

// Runs with the log mutex held, so there is one writer at a time and a relaxed load is enough. The
// count is raised only after the text is in place, with release order to pair with the reader's
// acquire. The "error: " prefix uses up 7 of the 240 bytes.
void KeepPrinted(Level level, std::string_view text) {
  size_t slot = gRecentCount.load(std::memory_order_relaxed) % kRecent;
  char* out = gRecent[slot];
  size_t n = 0;
  for (const char* p = level == Level::Error ? "error: " : ""; *p && n < kRecentBytes; ++p)
    out[n++] = *p;
  for (char c : text) {
    if (n >= kRecentBytes) break;
    out[n++] = c == '\n' ? ' ' : c;
  }
  out[n] = 0;
  gRecentCount.fetch_add(1, std::memory_order_release);
}

// Built on first use, so static initialisers in other files can log too.
LogState& State() {
  static LogState state;
  return state;
}

void Write(Level level, std::string_view text, bool force = false) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Dropping half at once makes the costly erase at the front rare: at 100000 lines the oldest
  // 50000 go, and the next erase is 50000 lines away.
  if (s.captured.size() >= kCaptureLimit) {
    s.captured.erase(s.captured.begin(), s.captured.begin() + kCaptureLimit / 2);
    s.dropped += kCaptureLimit / 2;
  }
  s.captured.push_back(Line{level, std::string(text)});
  // The ring follows the switch but not toStderr, so lines kept off stderr still reach it.
  if (s.enabled || force) KeepPrinted(level, text);
  if ((s.enabled || force) && s.toStderr) {
    std::fprintf(stderr, "%s%.*s\n", level == Level::Error ? "error: " : "",
                 static_cast<int>(text.size()), text.data());
  }
}

}  // namespace

std::string Escaped(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the < 0x20 test.
    auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
  return out;
}

void Info(std::string_view text) {
  Write(Level::Info, text);
}
void Error(std::string_view text) {
  Write(Level::Error, text);
}
void EngineError(std::string_view text) {
  Write(Level::Error, text, true);
}

void SetEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().enabled = enabled;
}

bool Enabled() {
  std::lock_guard lock(State().mutex);
  return State().enabled;
}

std::vector<Line> Captured() {
  std::lock_guard lock(State().mutex);
  return State().captured;
}
size_t CapturedBefore() {
  std::lock_guard lock(State().mutex);
  return State().dropped;
}

void ClearCapture() {
  std::lock_guard lock(State().mutex);
  State().dropped += State().captured.size();
  State().captured.clear();
}

void WriteRecentPrinted(int fd) {
  size_t count = gRecentCount.load(std::memory_order_acquire);
  // With a count of 70 this starts at 6 and reads slots 6 to 63, then 0 to 5.
  for (size_t i = count > kRecent ? count - kRecent : 0; i < count; ++i) {
    const char* line = gRecent[i % kRecent];
    if (write(fd, "# ", 2) < 0 || write(fd, line, std::strlen(line)) < 0 || write(fd, "\n", 1) < 0)
      return;
  }
}

void SetPrintToStderr(bool on) {
  std::lock_guard lock(State().mutex);
  State().toStderr = on;
}

}  // namespace plat::log
