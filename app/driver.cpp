#include "app/driver.h"

#include <cstdio>

#include "app/driver_session.h"

namespace app {
namespace {

using driver::ScriptError;
using driver::Tokens;

bool Tokenize(const std::string& line, Tokens& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string tok;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
          char n = line[i++];
          tok += n == 'n' ? '\n' : n;
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          tok += c;
        }
      }
      if (!closed) return error = "unclosed quote", false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        tok += line[i++];
    }
    out.push_back(std::move(tok));
  }
  return true;
}

}  // namespace

int Driver::Run(std::istream& script) {
  driver::Session session(app_, dt_, presentFrame, screenshot);
  session.resizeWindow = resizeWindow;
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    Tokens tokens;
    std::string error;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    if (!Tokenize(line, tokens, error)) {
      std::fprintf(stderr, "script line %d: %s: %s\n", number, line.c_str(), error.c_str());
      return 2;
    }
    try {
      driver::Dispatch(driver::Commands(), session, tokens, 0, "unknown command ");
    } catch (const ScriptError& e) {
      std::fprintf(stderr, "script line %d: %s\n  %s: %s\n", number, line.c_str(),
                   e.code == 1 ? "failed" : "bad line", e.message.c_str());
      return e.code;
    }
  }
  return 0;
}

}  // namespace app
