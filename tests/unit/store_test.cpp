#include "platform/store/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>
#include <variant>

#include "platform/log/log.h"

namespace {

namespace fs = std::filesystem;
using plat::Store;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Spelled out because "k" + std::to_string(i) trips a false -Wrestrict in GCC 12 at -O3.
std::string Key(std::string_view prefix, int i) {
  std::string key(prefix);
  key += std::to_string(i);
  return key;
}

std::vector<std::string> ErrorLines() {
  std::vector<std::string> lines;
  for (const plat::log::Line& line : plat::log::Captured()) {
    if (line.level == plat::log::Level::Error) lines.push_back(line.text);
  }
  return lines;
}

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    root_ = fs::temp_directory_path() /
            ("store_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(root_);
    dir_ = root_ / "save";
    plat::log::SetPrintToStderr(false);
    plat::log::ClearCapture();
  }

  void TearDown() override {
    plat::log::SetPrintToStderr(true);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::unique_ptr<Store> Open() { return Store::Open(dir_); }

  fs::path root_;
  fs::path dir_;  // not created: Open must make it
};

using Value = std::variant<int32_t, std::string>;

void Set(Store& store, const std::string& key, const Value& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) {
    store.SetInt(key, *i);
  } else {
    store.SetString(key, std::get<std::string>(value));
  }
}

// Checks key holds exactly value: the right type, and the other getter falls back.
void ExpectHolds(Store& store, const std::string& key, const Value& value) {
  SCOPED_TRACE("key " + key);
  ASSERT_TRUE(store.Has(key));
  const std::optional<Store::Entry> entry = store.Find(key);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->key, key);
  if (const auto* i = std::get_if<int32_t>(&value)) {
    EXPECT_TRUE(entry->isInt);
    EXPECT_EQ(entry->intValue, *i);
    EXPECT_EQ(store.GetInt(key, *i == 7 ? 8 : 7), *i);
    EXPECT_EQ(store.GetString(key, "fallback"), "fallback");
  } else {
    const std::string& s = std::get<std::string>(value);
    EXPECT_FALSE(entry->isInt);
    EXPECT_EQ(entry->stringValue, s);
    EXPECT_EQ(store.GetString(key, "fallback"), s);
    EXPECT_EQ(store.GetInt(key, -99), -99);
  }
}

// The writer empties a log once its records are committed. An emptied log keeps its prepared
// room, zero-filled, so the first record's size word tells whether it holds anything.
bool LogsHoldNoRecord(const fs::path& dir) {
  for (const char* suffix : {"-log0", "-log1", "-log2"}) {
    const std::string bytes = ReadBytes(dir / ("store.db" + std::string(suffix)));
    if (bytes.size() >= 4 && bytes.compare(0, 4, std::string(4, '\0')) != 0) return false;
  }
  return true;
}

TEST_F(StoreTest, AbsentKeysGiveFallbacks) {
  auto store = Open();
  EXPECT_FALSE(store->Has("missing"));
  EXPECT_FALSE(store->Find("missing").has_value());
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetInt("missing", -5), -5);
  EXPECT_EQ(store->GetString("missing"), "");
  EXPECT_EQ(store->GetString("missing", "dflt"), "dflt");
  EXPECT_TRUE(store->Entries().empty());
  EXPECT_EQ(store->File(), dir_ / "store.db");
  EXPECT_TRUE(fs::exists(store->File()));
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(StoreTest, ValuesRoundTripWithTheirTypeAndSurviveReopen) {
  const std::vector<std::pair<std::string, Value>> cases = {
      {"zero", 0},
      {"one", 1},
      {"minus one", -1},
      {"max", INT32_MAX},
      {"min", INT32_MIN},
      {"empty string", std::string()},
      {"text", std::string("hello")},
      {"numeric text stays text", std::string("42")},
      {"float text", std::string("3.5")},
      {"chinese", std::string("第三关 · 森林")},
      {"embedded nul", std::string("a\0b", 3)},
      {"sql in value", std::string("'); DROP TABLE entries; --")},
      {"long", std::string(200'000, 'x')},
  };
  {
    auto store = Open();
    for (const auto& [key, value] : cases) Set(*store, key, value);
    for (const auto& [key, value] : cases) ExpectHolds(*store, key, value);
  }
  auto store = Open();
  for (const auto& [key, value] : cases) ExpectHolds(*store, key, value);
  EXPECT_EQ(store->Entries().size(), cases.size());
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(StoreTest, SettersReplaceValuesOfEitherType) {
  auto store = Open();
  const std::vector<Value> sequence = {std::string("x"), 3,        4, std::string("7"),
                                       std::string(""),  INT32_MIN};
  for (const Value& value : sequence) {
    Set(*store, "slot", value);
    ExpectHolds(*store, "slot", value);
  }
  EXPECT_EQ(store->Entries().size(), 1u);
}

TEST_F(StoreTest, KeysAreExactCaseSensitiveText) {
  const std::vector<std::string> keys = {
      "level", "Level", "LEVEL", "level ", " level", "关卡", "關卡", "", "a'b", "k?1", "%",
  };
  {
    auto store = Open();
    for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int32_t>(i));
    store->Delete("Level");
    store->Delete("lev%");  // must not match anything like a pattern
  }
  auto store = Open();
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE("key '" + keys[i] + "'");
    EXPECT_EQ(store->Has(keys[i]), keys[i] != "Level");
    if (keys[i] != "Level") {
      EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int32_t>(i));
    }
  }
  EXPECT_EQ(store->Entries().size(), keys.size() - 1);
}

TEST_F(StoreTest, ChineseKeysAndValues) {
  {
    auto store = Open();
    store->SetString("玩家名字", "小明");
    store->SetInt("最高分", 9527);
  }
  auto store = Open();
  EXPECT_EQ(store->GetString("玩家名字"), "小明");
  EXPECT_EQ(store->GetInt("最高分"), 9527);
}

TEST_F(StoreTest, DeleteRemovesOnlyThatKeyDurably) {
  {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetString("b", "two");
    store->Delete("a");
    store->Delete("never set");
    EXPECT_FALSE(store->Has("a"));
    EXPECT_EQ(store->GetInt("a", -1), -1);
  }
  auto store = Open();
  EXPECT_FALSE(store->Has("a"));
  EXPECT_EQ(store->GetString("b"), "two");
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(StoreTest, DeleteAllEmptiesTheStoreDurably) {
  {
    auto store = Open();
    for (int i = 0; i < 50; ++i) store->SetInt(Key("k", i), i);
    store->SetString("s", "v");
    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_FALSE(store->Has("k3"));
    store->SetInt("after", 1);
  }
  auto store = Open();
  ASSERT_EQ(store->Entries().size(), 1u);
  EXPECT_EQ(store->GetInt("after"), 1);
}

TEST_F(StoreTest, EntriesListsEveryKeyWithItsTypeInKeyOrder) {
  auto store = Open();
  store->SetString("b", "bee");
  store->SetInt("a", 1);
  store->SetInt("c", -3);
  store->SetString("B", "");
  const std::vector<Store::Entry> entries = store->Entries();
  ASSERT_EQ(entries.size(), 4u);
  const std::vector<std::tuple<std::string, bool, int32_t, std::string>> expected = {
      {"B", false, 0, ""}, {"a", true, 1, ""}, {"b", false, 0, "bee"}, {"c", true, -3, ""}};
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].key, std::get<0>(expected[i]));
    EXPECT_EQ(entries[i].isInt, std::get<1>(expected[i]));
    if (entries[i].isInt) {
      EXPECT_EQ(entries[i].intValue, std::get<2>(expected[i]));
    } else {
      EXPECT_EQ(entries[i].stringValue, std::get<3>(expected[i]));
    }
  }
}

// Enough data to cross several checkpoints (each at a few hundred WAL pages); it must end up in
// the main file while the store is still open, and nothing may be lost on the way.
TEST_F(StoreTest, BackgroundCheckpointsMoveDataIntoTheFile) {
  const std::string payload(1000, 'p');
  {
    auto store = Open();
    for (int i = 0; i < 3000; ++i) store->SetString(Key("k", i % 1500), payload);
    for (int i = 0; i < 1500; i += 3) store->SetInt(Key("k", i), i);
    // Waiting on the checkpoint thread, not timing it: the bound only keeps a broken one from
    // hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code ec;
    while (fs::file_size(store->File(), ec) < 100'000 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(fs::file_size(store->File(), ec), 100'000u) << "nothing was checkpointed";
  }
  auto store = Open();
  ASSERT_EQ(store->Entries().size(), 1500u);
  for (int i = 0; i < 1500; ++i) {
    const std::string key = Key("k", i);
    if (i % 3 == 0) {
      ASSERT_EQ(store->GetInt(key, -1), i) << key;
    } else {
      ASSERT_EQ(store->GetString(key), payload) << key;
    }
  }
  EXPECT_TRUE(ErrorLines().empty());
}

// The writer stops looking for writes after a second without any; the next write must wake it.
// Waits on the commit, not timing it: the bound only keeps a writer that never wakes from hanging.
TEST_F(StoreTest, WriteAfterAnIdleSpellIsCommitted) {
  auto store = Open();
  for (const int32_t value : {1, 2}) {
    SCOPED_TRACE("write " + std::to_string(value));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    store->SetInt("after idle", value);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!LogsHoldNoRecord(dir_) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(LogsHoldNoRecord(dir_)) << "the write stayed in the log";
  }
  store.reset();
  EXPECT_EQ(Open()->GetInt("after idle"), 2);
  EXPECT_TRUE(ErrorLines().empty());
}

// However fast the writes come, the WAL and the write logs together stay small: a log past its
// limit is replaced by a snapshot. The values must all be there afterwards.
TEST_F(StoreTest, LogsStayBoundedUnderSustainedWrites) {
  constexpr uintmax_t kBound = 4 << 20;
  std::string value(1000, 'v');
  uintmax_t largest = 0;
  {
    auto store = Open();
    for (int i = 0; i < 30'000; ++i) {
      value.replace(0, 8, std::to_string(10'000'000 + i));
      store->SetString(Key("k", i % 200), value);
      if (i % 500 == 0) {
        uintmax_t total = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
          if (e.path().filename() != "store.db") total += e.file_size();
        }
        largest = std::max(largest, total);
      }
    }
  }
  EXPECT_LT(largest, kBound);
  auto store = Open();
  ASSERT_EQ(store->Entries().size(), 200u);
  for (int i = 30'000 - 200; i < 30'000; ++i) {
    value.replace(0, 8, std::to_string(10'000'000 + i));
    ASSERT_EQ(store->GetString(Key("k", i % 200)), value);
  }
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(StoreTest, DirectoryThatCannotBeCreatedFallsBackToMemory) {
  fs::create_directories(root_);
  WriteBytes(dir_, "a file where the directory should be");
  auto store = Open();
  ASSERT_NE(store, nullptr);
  const std::vector<std::string> errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(dir_.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("memory"), std::string::npos) << errors[0];
  store->SetInt("a", 5);
  EXPECT_EQ(store->GetInt("a"), 5);
  EXPECT_EQ(ReadBytes(dir_), "a file where the directory should be");
}

// A real store file with enough rows to span many pages, closed so it holds everything itself.
std::string MakeRealDatabase(const fs::path& dir) {
  {
    auto store = Store::Open(dir);
    for (int i = 0; i < 3000; ++i) store->SetString(Key("key", i), std::string(200, 'v'));
  }
  EXPECT_FALSE(fs::exists(dir / "store.db-wal")) << "closing should fold the WAL into the file";
  return ReadBytes(dir / "store.db");
}

struct CorruptCase {
  const char* name;
  // Leaves a broken store in dir; returns the sidecar suffixes it wrote besides store.db.
  std::function<std::vector<std::string>(const fs::path& dir)> make;
};

std::string Garbage(size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += "this is not a database, just saved junk. ";
  bytes.resize(size);
  return bytes;
}

const CorruptCase kCorruptCases[] = {
    {"garbage",
     [](const fs::path& dir) {
       WriteBytes(dir / "store.db", Garbage(8192));
       return std::vector<std::string>{};
     }},
    {"garbage with wal and shm",
     [](const fs::path& dir) {
       WriteBytes(dir / "store.db", Garbage(8192));
       WriteBytes(dir / "store.db-wal", "old wal");
       WriteBytes(dir / "store.db-shm", "old shm");
       return std::vector<std::string>{"-wal", "-shm"};
     }},
    {"header zeroed",
     [](const fs::path& dir) {
       std::string bytes = MakeRealDatabase(dir);
       std::fill_n(bytes.begin(), 100, '\0');
       WriteBytes(dir / "store.db", bytes);
       return std::vector<std::string>{};
     }},
    {"truncated",
     [](const fs::path& dir) {
       const std::string bytes = MakeRealDatabase(dir);
       WriteBytes(dir / "store.db", std::string_view(bytes).substr(0, bytes.size() / 2));
       return std::vector<std::string>{};
     }},
    {"page overwritten",
     [](const fs::path& dir) {
       std::string bytes = MakeRealDatabase(dir);
       const size_t page = 4096;
       std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2 / page * page),
                   page, '\xA5');
       WriteBytes(dir / "store.db", bytes);
       return std::vector<std::string>{};
     }},
    {"directory in the way",
     [](const fs::path& dir) {
       fs::create_directories(dir / "store.db");
       WriteBytes(dir / "store.db" / "inside", "kept");
       return std::vector<std::string>{};
     }},
};

TEST_F(StoreTest, UnusableFileIsMovedAsideAndAFreshStoreOpens) {
  for (const CorruptCase& c : kCorruptCases) {
    SCOPED_TRACE(c.name);
    dir_ = root_ / c.name;
    fs::create_directories(dir_);
    const std::vector<std::string> sidecars = c.make(dir_);
    const fs::path file = dir_ / "store.db";
    const bool isDirectory = fs::is_directory(file);
    const std::string oldBytes = isDirectory ? "" : ReadBytes(file);
    std::vector<std::string> oldSidecars;
    for (const std::string& suffix : sidecars)
      oldSidecars.push_back(ReadBytes(file.string() + suffix));
    plat::log::ClearCapture();

    auto store = Open();

    const std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    // SQLite's integrity report spans lines; the error stays one line.
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
    std::vector<fs::path> moved;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("store.db.corrupt-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm")) {
        moved.push_back(e.path());
      }
    }
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(errors[0].find(moved[0].string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    if (isDirectory) {
      EXPECT_EQ(ReadBytes(moved[0] / "inside"), "kept");
    } else {
      EXPECT_EQ(ReadBytes(moved[0]), oldBytes);
    }
    // The -shm is only an index SQLite rebuilds on open, so only its presence is checked; the
    // -wal may hold the newest data and must arrive unchanged.
    for (size_t i = 0; i < sidecars.size(); ++i) {
      const fs::path movedSidecar = moved[0].string() + sidecars[i];
      ASSERT_TRUE(fs::exists(movedSidecar)) << sidecars[i];
      if (sidecars[i] == "-wal") {
        EXPECT_EQ(ReadBytes(movedSidecar), oldSidecars[i]);
      }
    }

    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("fresh", 1);
    store.reset();
    plat::log::ClearCapture();
    store = Open();
    EXPECT_EQ(store->GetInt("fresh"), 1);
    EXPECT_EQ(store->Entries().size(), 1u);
    EXPECT_TRUE(ErrorLines().empty());
  }
}

// Runs body in a forked child; the child's own gtest failures decide its exit code.
int RunInChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A write that fails part-way (here: the file size limit stops the WAL from growing) must be
// logged, leave earlier data intact and keep the store usable.
TEST_F(StoreTest, FailedWriteIsLoggedAndLeavesDataIntact) {
  const std::string big(1 << 20, 'b');
  const int code = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    plat::log::ClearCapture();
    auto store = Open();
    store->SetInt("kept", 1);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);

    store->SetString("big", big);
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("SetString(\"big\")"), std::string::npos) << errors[0];
    EXPECT_FALSE(store->Has("big"));
    EXPECT_EQ(store->GetInt("kept"), 1);
    store->SetInt("small", 2);
    EXPECT_EQ(store->GetInt("small"), 2);

    limit.rlim_cur = unlimited;
    setrlimit(RLIMIT_FSIZE, &limit);
    store->SetString("big", big);
    EXPECT_EQ(store->GetString("big"), big);
  });
  ASSERT_EQ(code, 0);
  auto store = Open();
  EXPECT_EQ(store->GetInt("kept"), 1);
  EXPECT_EQ(store->GetInt("small"), 2);
  EXPECT_EQ(store->GetString("big"), big);
}

// A store.db that can be read but not written (here: read-only for the user the child becomes)
// is not opened read-only without a word: one line says so, its values are read, and the run keeps
// its writes in memory instead of failing each of them.
TEST_F(StoreTest, ReadOnlyFileKeepsItsValuesAndTheRunGoesOnInMemory) {
  {
    auto store = Open();
    store->SetInt("coins", 7);
  }
  const fs::path file = dir_ / "store.db";
  const std::string before = ReadBytes(file);
  fs::permissions(root_, fs::perms::all);
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const int code = RunInChild([&] {
    // As root every file is writable; become nobody so the permission bits count.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    plat::log::ClearCapture();
    auto store = Open();
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("read-only"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("memory"), std::string::npos) << errors[0];
    EXPECT_EQ(store->GetInt("coins"), 7);
    store->SetInt("coins", 8);
    EXPECT_EQ(store->GetInt("coins"), 8);
    store.reset();
    EXPECT_EQ(ErrorLines().size(), 1u);
  });
  if (code == 77) GTEST_SKIP() << "cannot drop root here";
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(file), before);
}

// Leaves a store whose newest commits are only in its -wal, as a killed run does: each write is
// committed (its log emptied) before the next, and the process ends without closing.
void LeaveCommitsInTheWal(const fs::path& dir, int keys) {
  const int code = RunInChild([&] {
    auto store = Store::Open(dir);
    for (int i = 0; i < keys; ++i) {
      store->SetInt(Key("w", i), i);
      for (int tries = 0; tries < 2000 && !LogsHoldNoRecord(dir); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    _exit(0);
  });
  ASSERT_EQ(code, 0);
}

// A damaged -wal makes SQLite drop every commit after the damage. That is said in one line, and a
// copy of the damaged file is kept; a damaged -shm is only an index, rebuilt from the -wal.
TEST_F(StoreTest, DamagedWalIsReportedAndKeptAside) {
  struct Case {
    const char* name;
    const char* sidecar;
    bool reported;
  } cases[] = {{"wal page", "-wal", true}, {"shm", "-shm", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_ = root_ / c.name;
    LeaveCommitsInTheWal(dir_, 6);
    const fs::path damaged = dir_ / ("store.db" + std::string(c.sidecar));
    std::string bytes = ReadBytes(damaged);
    // Inside the eighth frame's page (frames are 24 bytes of header and a 4096-byte page; each
    // commit takes two or so), or the -shm's header.
    const size_t at = std::string(c.sidecar) == "-wal" ? 32 + 7 * 4120 + 24 + 100 : 8;
    ASSERT_GT(bytes.size(), at);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    WriteBytes(damaged, bytes);
    plat::log::ClearCapture();
    auto store = Open();
    const std::vector<std::string> errors = ErrorLines();
    std::vector<fs::path> kept;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().starts_with("store.db-wal.damaged-"))
        kept.push_back(e.path());
    if (!c.reported) {
      EXPECT_TRUE(errors.empty()) << errors[0];
      EXPECT_TRUE(kept.empty());
      for (int i = 0; i < 6; ++i) EXPECT_EQ(store->GetInt(Key("w", i), -1), i) << i;
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(errors[0].find(damaged.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(kept[0].string()), std::string::npos) << errors[0];
    EXPECT_EQ(ReadBytes(kept[0]), bytes);
    // The commits before the damage are read; those after it are what the line reports lost.
    int read = 0;
    for (int i = 0; i < 6; ++i) read += store->GetInt(Key("w", i), -1) == i;
    EXPECT_GE(read, 1);
    EXPECT_LT(read, 6);
  }
}

// Runs the store inside a filesystem of its own that fills up: a small tmpfs mounted in a private
// mount namespace of a child. Skips where that is not allowed (not root, no namespaces).
int RunOnSmallDisk(const fs::path& dir, const std::function<void()>& body) {
  return RunInChild([&] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(77);
    fs::create_directories(dir);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=320k") != 0) _exit(77);
    body();
  });
}

// A full disk: every value written before it filled survives, the write that found it full and
// those after it are kept in memory for the rest of the run, and one line says so.
TEST_F(StoreTest, FullDiskKeepsTheRunGoingInMemoryAndEarlierWritesSafe) {
  const int code = RunOnSmallDisk(dir_, [&] {
    plat::log::ClearCapture();
    auto store = Open();
    const std::string text(1500, 't');
    int written = 0;
    bool full = false;
    for (; written < 2000 && !full; ++written) {
      store->SetString(Key("k", written), text);
      for (const std::string& line : ErrorLines())
        full = full || line.find("memory") != std::string::npos;
    }
    ASSERT_TRUE(full) << "the disk never filled";
    std::vector<std::string> memoryLines;
    for (const std::string& line : ErrorLines())
      if (line.find("memory") != std::string::npos) memoryLines.push_back(line);
    ASSERT_EQ(memoryLines.size(), 1u);
    EXPECT_NE(memoryLines[0].find("full"), std::string::npos) << memoryLines[0];
    // This run sees every value, the ones after the disk filled included.
    store->SetInt("after", 1);
    for (int i = 0; i < written; ++i) ASSERT_EQ(store->GetString(Key("k", i)), text) << i;
    EXPECT_EQ(store->GetInt("after"), 1);
    const int lastSaved = written - 2;  // the write before the one that found the disk full
    store.reset();
    // The next run reads what was saved before the disk filled.
    plat::log::ClearCapture();
    store = Open();
    for (int i = 0; i <= lastSaved; ++i) ASSERT_EQ(store->GetString(Key("k", i)), text) << i;
  });
  if (code == 77) GTEST_SKIP() << "no private mounts here";
  ASSERT_EQ(code, 0);
}

// Long enough that the logs are compacted several times within a round.
std::string TextFor(int32_t i) {
  return Key("s", i) + std::string(2000, 'x');
}

// The child's writes for step i: every key is its own, some values are text, and every fifth
// step also deletes the key written two steps before.
void KillTestStep(Store& store, int32_t i) {
  if (i % 3 == 2) {
    store.SetString(Key("k", i), TextFor(i));
  } else {
    store.SetInt(Key("k", i), i);
  }
  if (i % 5 == 4) store.Delete(Key("k", i - 2));
}

// What the store must hold after step last was acknowledged; step last + 1 may or may not have
// happened, so the key it may have deleted is left unchecked.
void ExpectStepsUpTo(Store& store, int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) {
    const std::string key = Key("k", i);
    const bool deleted = (i + 2) % 5 == 4 && i + 2 <= last;
    if (deleted) {
      ASSERT_FALSE(store.Has(key)) << "deleted key came back: " << key;
    } else if (i == last - 1 && (last + 1) % 5 == 4) {
      continue;
    } else if (i % 3 == 2) {
      ASSERT_EQ(store.GetString(key, "lost"), TextFor(i)) << "lost acknowledged write " << key;
    } else {
      ASSERT_EQ(store.GetInt(key, -1), i) << "lost acknowledged write " << key;
    }
  }
}

// Every write acknowledged before a SIGKILL must be there afterwards, deletes included. The child
// reports each step once its writes have returned; the parent kills it at a random moment, in
// some rounds before the first ack, so that a kill can land in the middle of a recovery too. Half
// the rounds write at a game's pace (0 to 1 ms apart) rather than back to back, so the kill also
// lands while the writer switches logs and zeroes the ones it emptied, not only among compactions.
TEST_F(StoreTest, AcknowledgedWritesSurviveSigkill) {
  constexpr int kRounds = 40;
  constexpr int32_t kRoundStride = 10'000'000;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 20'000);
  std::vector<std::pair<int32_t, int32_t>> ackedRanges;  // first and last acked step per round

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool waitForAck = round % 4 != 3;
    const bool gamePace = round % 2 == 1;
    const unsigned childSeed = static_cast<unsigned>(rng());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      auto store = Store::Open(dir_);
      std::mt19937 pace(childSeed);
      std::uniform_int_distribution<int> pauseUs(0, 1000);
      for (int32_t i = round * kRoundStride; i < (round + 1) * kRoundStride; ++i) {
        KillTestStep(*store, i);
        if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
        if (gamePace) std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(pace)));
      }
      _exit(3);
    }
    close(fds[1]);

    std::vector<char> bytes;
    char buffer[4096];
    auto readSome = [&] {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) bytes.insert(bytes.end(), buffer, buffer + n);
      return n;
    };
    while (waitForAck && bytes.size() < sizeof(int32_t) && readSome() > 0) {
    }
    // At a game's pace a few log switches take tens of milliseconds.
    const int delay = delayUs(rng) * (gamePace ? 3 : 1) / (waitForAck ? 1 : 4);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (readSome() > 0) {
    }
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    if (bytes.size() >= sizeof(int32_t)) {
      int32_t last;
      std::memcpy(&last, bytes.data() + bytes.size() / sizeof last * sizeof last - sizeof last,
                  sizeof last);
      ackedRanges.emplace_back(round * kRoundStride, last);
    }
    // Check everything acked so far, every round, so a later recovery losing an earlier
    // round's data is caught too.
    auto store = Store::Open(dir_);
    for (const auto& [first, last] : ackedRanges) ExpectStepsUpTo(*store, first, last);
  }
  EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
