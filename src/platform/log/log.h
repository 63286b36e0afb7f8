// The engine log: info and error lines, a process-wide "enabled" switch that silences printing,
// and a capture of every line written (printed or not) for tests and the automation driver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::log {

enum class Level { Info, Error };

struct Line {
  Level level;
  std::string text;
};

void Info(std::string_view text);
void Error(std::string_view text);
// The engine's own diagnostics (bad scene data, a corrupt store): printed even while the switch is
// off, since the switch belongs to the game's logging, and captured like every other line.
void EngineError(std::string_view text);

// Outside text (names from the host) made safe inside one line: control bytes, a NUL or a line
// break among them, are written as \xNN and a backslash as \\; everything else, UTF-8 included,
// is kept.
std::string Escaped(std::string_view text);

// Off: nothing is printed; lines are still captured.
void SetEnabled(bool enabled);
bool Enabled();

// Every line written since start or since the last ClearCapture, printed or not. A long run keeps
// the most recent lines only: CapturedBefore() counts the lines dropped from the front. A copy, so
// a reader never races the web and store threads appending lines.
std::vector<Line> Captured();
size_t CapturedBefore();
void ClearCapture();

// Writes the last printed lines (up to 64, each cut to 240 bytes) to a file descriptor, oldest
// first, each as "# LINE". Async-signal-safe: a fatal-signal handler keeps them in a crash report.
void WriteRecentPrinted(int fd);

// Where printed lines go; stderr by default. Tests may silence printing altogether.
void SetPrintToStderr(bool on);

}  // namespace plat::log
