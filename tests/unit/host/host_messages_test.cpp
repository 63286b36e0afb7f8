// Names a host message carries reach log lines whole: a NUL or a line break in them is printed
// escaped instead of cutting or splitting the line.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/host/host.h"
#include "platform/log/log.h"

namespace {

using namespace std::string_literals;

TEST(HostMessages, NamesInLogLinesArePrintedEscaped) {
  plat::Engine e;
  e.AddSystem(std::make_unique<plat::host::HostSystem>());
  e.CreateObject("Email");
  plat::log::SetPrintToStderr(false);
  struct Case {
    std::string object, method, line;
  } cases[] = {
      {"Ga\0me"s, "setEmail",
       R"(host message dropped: no active object named "Ga\x00me" for setEmail)"},
      {"Email", "set\0Email"s, R"(host message dropped: set\x00Email is not a host callback)"},
      {"Two\nlines", "setEmail",
       R"(host message dropped: no active object named "Two\x0alines" for setEmail)"},
      {"Email", "setPolicy", R"(host message dropped: "Email" has no setPolicy)"},
  };
  for (const Case& c : cases) {
    plat::log::ClearCapture();
    plat::host::Post(c.object, c.method, "x");
    e.RunFrame(1.0 / 60);
    ASSERT_FALSE(plat::log::Captured().empty()) << c.line;
    EXPECT_EQ(plat::log::Captured().back().text, c.line);
  }
  plat::log::SetPrintToStderr(true);
}

// The backend is the engine's: calls made after that engine is gone, or in an engine without a
// host system, reach no backend instead of a stale one.
TEST(HostMessages, CallsGoToTheRunningEnginesBackendOnly) {
  plat::journal::Clear();
  {
    plat::Engine e;
    e.AddSystem(std::make_unique<plat::host::HostSystem>(plat::host::MakeBackend("record")));
    plat::host::Call("StartGame");
  }
  plat::Engine bare;
  plat::host::Call("MoreGame");
  const auto& calls = plat::journal::Entries("host");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "StartGame");
}

}  // namespace
