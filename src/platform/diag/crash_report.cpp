/*
 * Leaves a report behind when the process dies of a fatal signal. KeepCrashReport stores both
 * paths and installs OnFatalSignal, which later reads them and builds the report with plain system
 * calls. The signal stays blocked while its handler runs, so the raise at the end takes effect on
 * return.
 */
#include "platform/diag/crash_report.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/log/log.h"

namespace plat::diag {
namespace {

// Fixed storage: the handler may neither allocate nor lock.
char gRecording[4096];
char gReport[4096];
alignas(16) char gAltStack[64 * 1024];  // the handler's stack, so a stack overflow is caught too

void Put(int fd, const char* s) {
  if (write(fd, s, std::strlen(s)) < 0) return;
}

void OnFatalSignal(int sig) {
  int out = open(gReport, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out >= 0) {
    int in = open(gRecording, O_RDONLY | O_CLOEXEC);
    char buf[4096];
    ssize_t n;
    while (in >= 0 && (n = read(in, buf, sizeof buf)) > 0)
      if (write(out, buf, static_cast<size_t>(n)) != n) break;
    if (in >= 0) close(in);
    char line[64] = "# crashed: signal ";
    size_t len = std::strlen(line);
    char digits[12];
    int k = 0;
    // Digits come out lowest first, 15 giving 5 then 1, and the loop after this one writes them
    // back to front.
    for (int v = sig; v > 0 && k < 11; v /= 10) digits[k++] = static_cast<char>('0' + v % 10);
    while (k > 0 && len < sizeof line - 2) line[len++] = digits[--k];
    line[len++] = '\n';
    line[len] = 0;
    Put(out, line);
    Put(out, "# the last printed log lines:\n");
    plat::log::WriteRecentPrinted(out);
    close(out);
  }
  // SA_RESETHAND restored the default action: the signal ends the process as it would have.
  raise(sig);
}

}  // namespace

void KeepCrashReport(const std::string& recording, const std::string& report) {
  // A path needs room for its closing zero, so 4095 characters is the longest kept; a longer one
  // leaves no handler installed.
  if (recording.size() >= sizeof gRecording || report.size() >= sizeof gReport) return;
  // Both paths must be in place before sigaction, since the handler may run from then on.
  std::memcpy(gRecording, recording.c_str(), recording.size() + 1);
  std::memcpy(gReport, report.c_str(), report.size() + 1);
  stack_t stack{};
  stack.ss_sp = gAltStack;
  stack.ss_size = sizeof gAltStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &action, nullptr);
}

}  // namespace plat::diag
