// Runs the real executable, for tests of what a user of the command line sees (exit codes, lines).
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct RunResult {
  int exitCode = -1;   // 128 + signal when it was killed by one
  std::string output;  // standard output and error together
};

// `env` goes before the binary (for example "env -u DISPLAY"), `redirect` ends the shell command
// (where standard error goes); TOYHUNT_EMULATOR is empty unless the game is cross-built.
inline RunResult RunCommand(const std::string& args, const std::string& env,
                            const std::string& redirect) {
  std::string cmd = env + (env.empty() ? "" : " ") +
                    std::string(TOYHUNT_EMULATOR " " TOYHUNT_BINARY " ") + args + " " + redirect;
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

inline RunResult RunToyhunt(const std::string& args, const std::string& env = "") {
  return RunCommand(args, env, "2>&1");
}

// Standard output only; standard error goes to the file `errors`.
inline RunResult RunToyhuntStdout(const std::string& args, const std::string& errors) {
  return RunCommand(args, "", "2>" + errors);
}

}  // namespace testing_support
