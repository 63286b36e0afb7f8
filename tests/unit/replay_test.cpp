// Session recordings: a recorded run replays to the same state (its own expectations hold and the
// dumps agree), replays agree with each other, a drifting replay fails, and a crash leaves a
// report that replays to the frame before it. Runs the real executable.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "fresh_dir.h"
#include "run_toyhunt.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;

// The names given by this file's tests all differ, so no two of them ask for the same folder.
fs::path TempDir(const std::string& name) {
  return testing_support::FreshTempDir("replay-" + name);
}

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary: it closes at the end of the statement, so the text is on disk before
// a game process is started on it. Earlier contents are replaced.
void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

// Standard output only (the dump); error lines go to DATA.err.
RunResult RunGame(const fs::path& dir, const std::string& data, const std::string& args) {
  // `data` names both the data folder under `dir` and the error file beside it. Runs given the
  // same name share a store; runs given different names start apart.
  return testing_support::RunToyhuntStdout(
      "--headless --data-dir " + (dir / data).string() + " " + args,
      (dir / (data + ".err")).string());
}

// The recording with a dump after it, so a replay prints its final state.
fs::path WithDump(const fs::path& dir, const fs::path& recording) {
  // The copy gets its own name (session.txt gives session-dump.txt), so the recording stays as the
  // game wrote it. It must end with a newline, or "dump" would join its last line.
  fs::path out = dir / (recording.stem().string() + "-dump.txt");
  Write(out, Read(recording) + "dump\n");
  return out;
}

std::string Fixture(const char* name) {
  return std::string(TOYHUNT_FIXTURE_DIR) + "/replay/" + name;
}

TEST(Recording, ReplaysToTheRecordedStateAndReplaysAgree) {
  auto dir = TempDir("agree");
  RunResult recorded = RunGame(
      dir, "rec",
      "--record " + (dir / "session.txt").string() + " --script " + Fixture("level_walk.txt"));
  ASSERT_EQ(recorded.exitCode, 0) << Read(dir / "rec.err");
  std::string session = Read(dir / "session.txt");
  // The replays below are given no seed of their own: the session line at the top of the script
  // carries it.
  EXPECT_TRUE(session.starts_with("# session --seed ")) << session.substr(0, 200);
  EXPECT_NE(session.find("expect position @FirstPersonController"), std::string::npos);

  fs::path replay = WithDump(dir, dir / "session.txt");
  // Each replay has its own data folder, so the second cannot start from anything the first one
  // stored.
  RunResult first = RunGame(dir, "one", "--script " + replay.string());
  RunResult second = RunGame(dir, "two", "--script " + replay.string());
  ASSERT_EQ(first.exitCode, 0) << Read(dir / "one.err");
  ASSERT_EQ(second.exitCode, 0) << Read(dir / "two.err");
  EXPECT_EQ(first.output, second.output);
  EXPECT_EQ(first.output, recorded.output);
}

TEST(Recording, ASessionFromAStoredGameReplaysFromThatStore) {
  auto dir = TempDir("stored");
  // An earlier session left a value in the store; the recorded one starts from there.
  Write(dir / "earlier.txt", "store set note string \"left here\"\nframes 1\n");
  // The same data name, "player", in both runs is what hands the stored note to the recorded
  // session.
  ASSERT_EQ(RunGame(dir, "player", "--script " + (dir / "earlier.txt").string()).exitCode, 0);
  ASSERT_EQ(RunGame(dir, "player",
                    "--record " + (dir / "session.txt").string() + " --script " +
                        Fixture("level_walk.txt"))
                .exitCode,
            0);
  EXPECT_NE(Read(dir / "session.txt").find("\n# store note string \"left here\"\n"),
            std::string::npos);
  // Nothing has run in "fresh" before, so the note can reach this replay only through the
  // recording's own store line.
  RunResult r = RunGame(dir, "fresh", "--script " + (dir / "session.txt").string());
  EXPECT_EQ(r.exitCode, 0) << Read(dir / "fresh.err");
}

TEST(Recording, AReplayThatDriftsFailsItsOwnExpectations) {
  auto dir = TempDir("drift");
  ASSERT_EQ(RunGame(dir, "rec",
                    "--record " + (dir / "session.txt").string() + " --script " +
                        Fixture("level_walk.txt"))
                .exitCode,
            0);
  // Without the walk up to the creature, the player ends somewhere else.
  std::string session = Read(dir / "session.txt");
  // The search text includes the newline, so the erase takes out the whole line and leaves its
  // neighbours intact. The check before it matters: erasing at npos would throw.
  size_t walk = session.find("teleport /Player @Enemctr 0 0 4\n");
  ASSERT_NE(walk, std::string::npos);
  session.erase(walk, std::string("teleport /Player @Enemctr 0 0 4\n").size());
  Write(dir / "drifted.txt", session);
  RunResult r = RunGame(dir, "replay", "--script " + (dir / "drifted.txt").string());
  // A failed expectation ends with 1, unlike a refused session line, which ends with 2.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(Read(dir / "replay.err").find("expected @FirstPersonController at"), std::string::npos)
      << Read(dir / "replay.err");
}

TEST(Recording, ASessionLineNamesNoFilesOrFolders) {
  auto dir = TempDir("session-line");
  for (const char* line : {"# session --data-dir /tmp/elsewhere", "# session --seed x",
                           "# session --record /tmp/other.txt"}) {
    Write(dir / "s.txt", std::string(line) + "\nframes 1\n");
    RunResult r = RunGame(dir, "d", "--script " + (dir / "s.txt").string());
    EXPECT_EQ(r.exitCode, 2) << line;
  }
}

TEST(Recording, AFullDiskEndsTheRecordingNotTheGame) {
  auto dir = TempDir("full");
  // On Linux /dev/full opens normally, but writing to it fails with "no space left", so the
  // failure comes after the recording has been opened.
  RunResult r = RunGame(dir, "d", "--frames 5 --record /dev/full");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(Read(dir / "d.err").find("cannot write (No space left on device)"), std::string::npos)
      << Read(dir / "d.err");
}

// Ten minutes at 60 fps of random sticks, look, buttons, keys and drags, from the splash on.
std::string RandomSession(unsigned seed) {
  // The standard fixes the sequence mt19937 gives for a seed, but not what its distributions make
  // of it. Scaling the raw numbers by hand keeps the script independent of the library.
  std::mt19937 rng(seed);
  auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(rng()) / static_cast<double>(rng.max());
  };
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::ostringstream s;
  // These opening steps take 125 + 5 + 60 = 190 frames, which is where the loop's count begins.
  // Its limit of 36000 is 10 * 60 * 60.
  s << "frames 125\nclick /Canvas/Consent/AgreeButton\nframes 5\n"
       "click /Canvas/Home/StartButton\nframes 60\n";
  const char* keys[] = {"Space", "Escape", "W", "Enter"};
  for (long frames = 190; frames < 36000;) {
    // Draws of 5 and 6 fall to the default: those steps send no input and only let frames pass.
    switch (pick(7)) {
      case 0:
        // Operands of a chained << are evaluated left to right since C++17, so the draws come in a
        // fixed order.
        s << "input move " << uniform(-1, 1) << " " << uniform(-1, 1) << "\n";
        break;
      case 1:
        s << "input look " << uniform(-3, 3) << " " << uniform(-3, 3) << "\n";
        break;
      case 2:
        s << "input jump " << pick(2) << "\ninput sprint " << pick(2) << "\n";
        break;
      case 3:
        s << "key " << keys[pick(4)] << "\n";
        break;
      case 4: {
        // The start lies within 1280 by 720, but the move can leave it: from x = 1270, up to 1350.
        // The finger lifts where it went down.
        double x = uniform(0, 1280), y = uniform(0, 720);
        s << "touch down 1 " << x << " " << y << "\nframes 2\ntouch move 1 " << x + uniform(-80, 80)
          << " " << y + uniform(-80, 80) << "\nframes 2\ntouch up 1 " << x << " " << y << "\n";
        // Counts the two "frames 2" lines written inside the drag.
        frames += 4;
        break;
      }
      default:
        break;
    }
    // From 1 to 60 frames, so the session can overrun the limit slightly.
    int n = 1 + pick(60);
    s << "frames " << n << "\n";
    frames += n;
  }
  s << "dump\n";
  return s.str();
}

TEST(Recording, TenMinutesOfRandomInputReplayToTheSameState) {
  auto dir = TempDir("random");
  // Two separate seeds: this one shapes the script, while --seed 11 goes to the game and must
  // reach the replay through the recording.
  Write(dir / "random.txt", RandomSession(20261230));
  RunResult recorded = RunGame(dir, "rec",
                               "--seed 11 --record " + (dir / "session.txt").string() +
                                   " --script " + (dir / "random.txt").string());
  ASSERT_EQ(recorded.exitCode, 0) << Read(dir / "rec.err");
  RunResult replayed =
      RunGame(dir, "replay", "--script " + WithDump(dir, dir / "session.txt").string());
  ASSERT_EQ(replayed.exitCode, 0) << Read(dir / "replay.err");
  EXPECT_EQ(replayed.output, recorded.output);
}

#ifndef NDEBUG
TEST(CrashReport, KeepsTheRecordingAndLogAndReplaysToTheFrameBefore) {
  auto dir = TempDir("crash");
  // A host message to nobody prints an engine line (the game's own lines are off by then).
  Write(dir / "crash.txt",
        "frames 125\nclick /Canvas/Consent/AgreeButton\nframes 5\n"
        "click /Canvas/Home/StartButton\nframes 60\ninput move 0 1\nhost Nobody RVCallBack\n"
        "frames 30\ndump\ninput move 1 0\ncrash\nframes 1\n");
  RunResult crashed = RunGame(
      dir, "rec",
      "--record " + (dir / "session.txt").string() + " --script " + (dir / "crash.txt").string());
  // The shell's convention for a process ended by a signal: 128 plus its number.
  EXPECT_EQ(crashed.exitCode, 128 + SIGSEGV);
  fs::path report;
  // Only the prefix of the report's name is relied on, so the data folder is searched for it.
  for (const auto& entry : fs::directory_iterator(dir / "rec"))
    if (entry.path().filename().string().starts_with("crash-")) report = entry.path();
  ASSERT_FALSE(report.empty()) << "no crash report in the data folder";
  std::string text = Read(report);
  EXPECT_TRUE(text.starts_with(Read(dir / "session.txt"))) << "the report holds the recording";
  EXPECT_NE(text.find("# error: host message dropped: no active object named \"Nobody\""),
            std::string::npos)
      << text.substr(text.size() > 600 ? text.size() - 600 : 0);

  // The report itself serves as the script, log lines included. The crashed run dumped before its
  // last input and the crash, with no frame between, so both dumps must show the same state.
  RunResult replayed = RunGame(dir, "replay", "--script " + WithDump(dir, report).string());
  ASSERT_EQ(replayed.exitCode, 0) << Read(dir / "replay.err");
  EXPECT_EQ(replayed.output, crashed.output);
}
#endif

}  // namespace
