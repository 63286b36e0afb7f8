/*
 * Feeds the script's lines one at a time through the command table, sharing a single session so
 * that settings and cursors carry over from line to line. The first error stops the run.
 */
#include "app/driver.h"

#include <cstdio>

#include "app/driver_session.h"

namespace app {

int Driver::Run(std::istream& script, std::vector<std::string> readAhead) {
  driver::Session session(app_, dt_, presentFrame, screenshot);
  session.resizeWindow = resizeWindow;
  std::string line;
  int number = 0;
  size_t ahead = 0;
  while (ahead < readAhead.size() || std::getline(script, line)) {
    // Read-ahead lines go first; while some remain, the loop condition never reaches getline, so
    // the stream loses nothing.
    if (ahead < readAhead.size()) line = std::move(readAhead[ahead++]);
    ++number;
    driver::Tokens tokens;
    std::string error;
    size_t first = line.find_first_not_of(" \t\r");
    // Skipped lines were already counted, so reported numbers match the script.
    if (first == std::string::npos || line[first] == '#') continue;
    if (!driver::Tokenize(line, tokens, error)) {
      std::fprintf(stderr, "script line %d: %s: %s\n", number, line.c_str(), error.c_str());
      return 2;
    }
    try {
      driver::Dispatch(driver::Commands(), session, tokens, 0, "unknown command ");
    } catch (const driver::ScriptError& e) {
      std::fprintf(stderr, "script line %d: %s\n  %s: %s\n", number, line.c_str(),
                   e.code == 1 ? "failed" : "bad line", e.message.c_str());
      return e.code;
    }
  }
  return 0;
}

}  // namespace app
