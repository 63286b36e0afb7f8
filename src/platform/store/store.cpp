#include "platform/store/store.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/log/log.h"

namespace plat {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "store.db";
// Long enough to ride out the checkpointer or another process briefly holding a lock; writes
// only ever wait this long when something else is badly wrong.
constexpr int kBusyTimeoutMs = 1000;
constexpr uint32_t kCheckpointEveryWrites = 1000;
constexpr auto kCheckpointInterval = std::chrono::milliseconds(1000);
// The writer can only restart the WAL from its beginning once a checkpoint has caught up with
// every frame; after one that writes overtook, try again soon rather than let the WAL grow.
constexpr auto kCatchUpInterval = std::chrono::milliseconds(50);

// "value" has no declared type on purpose: SQLite then keeps each value exactly as bound, so the
// text "42" stays text and an int stays an int. WITHOUT ROWID makes the key the only b-tree.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
    "WITHOUT ROWID";

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Statements are declared after the handle so they are finalized before it closes.
struct Connection {
  DbPtr db;
  bool wal = false;
  StmtPtr find, set, erase, eraseAll, all;
};

enum class Outcome { kOk, kUnusable, kTransient };

struct OpenResult {
  Outcome outcome = Outcome::kOk;
  std::string reason;
};

// Errors that say nothing about the file itself: moving it aside would not help and would hide a
// healthy store from the player.
bool IsTransient(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return true;
    default:
      return false;
  }
}

// SQLite's own busy handler sleeps 1 ms and more between tries, but the usual holder of the
// lock, the checkpoint thread, keeps it for far less; poll finely before backing off.
int BusyWait(void*, int attempt) {
  constexpr int kFineAttempts = 200;  // about 15 ms of short sleeps
  if (attempt < kFineAttempts) {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    return 1;
  }
  if (attempt < kFineAttempts + kBusyTimeoutMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  }
  return 0;
}

OpenResult Failed(sqlite3* db, int rc) {
  return {IsTransient(rc) ? Outcome::kTransient : Outcome::kUnusable,
          db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs a statement that yields at most one text row (pragmas); an empty result leaves out empty.
int QueryText(sqlite3* db, const char* sql, std::string* out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  StmtPtr stmt(raw);
  if (rc != SQLITE_OK) return rc;
  out->clear();
  rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) {
    if (const unsigned char* text = sqlite3_column_text(stmt.get(), 0)) {
      out->assign(reinterpret_cast<const char*>(text));
    }
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int Prepare(sqlite3* db, const char* sql, StmtPtr* out) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out->reset(raw);
  return rc;
}

// Schema and cached statements; shared by the file and the in-memory fallback.
OpenResult PrepareStore(Connection& c) {
  sqlite3* db = c.db.get();
  int rc = Exec(db, kSchema);
  if (rc == SQLITE_OK) {
    rc = Prepare(db, "SELECT key, value FROM entries WHERE key = ?1", &c.find);
  }
  if (rc == SQLITE_OK) {
    rc = Prepare(db,
                 "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                 &c.set);
  }
  if (rc == SQLITE_OK) rc = Prepare(db, "DELETE FROM entries WHERE key = ?1", &c.erase);
  if (rc == SQLITE_OK) rc = Prepare(db, "DELETE FROM entries", &c.eraseAll);
  if (rc == SQLITE_OK) rc = Prepare(db, "SELECT key, value FROM entries ORDER BY key", &c.all);
  if (rc != SQLITE_OK) return Failed(db, rc);
  return {};
}

// On failure c is left empty, so the file is closed and can be renamed.
OpenResult OpenFile(const fs::path& file, Connection& c) {
  c = Connection{};
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  c.db.reset(raw);
  OpenResult result;
  if (rc != SQLITE_OK) {
    result = Failed(raw, rc);
    c = Connection{};
    return result;
  }
  sqlite3_busy_handler(raw, BusyWait, nullptr);
  // Until the file has proved usable, closing must not checkpoint: that would write into a
  // damaged file and delete its -wal, which may hold the newest data.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  std::string text;
  rc = QueryText(raw, "PRAGMA quick_check", &text);
  if (rc != SQLITE_OK) {
    result = Failed(raw, rc);
  } else if (text != "ok") {
    result = {Outcome::kUnusable, "quick_check: " + text};
  } else if ((rc = QueryText(raw, "PRAGMA journal_mode=WAL", &text)) != SQLITE_OK) {
    result = Failed(raw, rc);
  } else {
    // A filesystem without shared memory keeps the rollback journal; commits stay durable, only
    // slower, which beats giving up on the file.
    c.wal = text == "wal";
    rc = Exec(raw, "PRAGMA synchronous=NORMAL");
    // Checkpoints run on the store's own thread; on the writing thread they stall a write now and
    // then for milliseconds.
    if (rc == SQLITE_OK) rc = Exec(raw, "PRAGMA wal_autocheckpoint=0");
    result = rc == SQLITE_OK ? PrepareStore(c) : Failed(raw, rc);
  }
  if (result.outcome != Outcome::kOk) {
    c = Connection{};
    return result;
  }
  // The last close may fold the WAL back into the file again, leaving a single file behind.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return result;
}

OpenResult OpenMemory(Connection& c) {
  c = Connection{};
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  c.db.reset(raw);
  OpenResult result = rc == SQLITE_OK ? PrepareStore(c) : Failed(raw, rc);
  if (result.outcome != Outcome::kOk) c = Connection{};
  return result;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Renames file and its sidecars to file.corrupt-<unix-ms>[-n]. The sidecars must go too: a -wal
// left behind would be replayed into the fresh file.
std::optional<fs::path> MoveAside(const fs::path& file, std::string* error) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const std::string base = file.string() + ".corrupt-" + std::to_string(ms);
  fs::path target = base;
  for (int n = 1; Exists(target); ++n) target = base + "-" + std::to_string(n);

  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    *error = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const fs::path from = file.string() + suffix;
    if (!Exists(from)) continue;
    fs::rename(from, target.string() + suffix, ec);
    if (ec) {
      *error = "moved the file to " + target.string() + " but not its " + suffix + " (" +
               ec.message() + ")";
      return std::nullopt;
    }
  }
  return target;
}

// Background checkpoints on a connection of their own, so the writing thread only ever appends
// to the WAL. PASSIVE never takes the write lock, so writes carry on during a checkpoint; only
// RestartWal's one-page write holds it, briefly.
class Checkpointer {
 public:
  explicit Checkpointer(DbPtr db) : db_(std::move(db)), thread_([this] { Run(); }) {}

  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void NoteWrite() {
    if (writes_.fetch_add(1, std::memory_order_relaxed) % kCheckpointEveryWrites ==
        kCheckpointEveryWrites - 1) {
      {
        std::lock_guard lock(mutex_);
        due_ = true;
      }
      wake_.notify_one();
    }
  }

 private:
  void Run() {
    uint32_t checkpointed = 0;
    bool failing = false;
    std::chrono::milliseconds interval = kCheckpointInterval;
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, interval, [this] { return stop_ || due_; });
      interval = kCheckpointInterval;
      if (stop_) break;
      due_ = false;
      const uint32_t writes = writes_.load(std::memory_order_relaxed);
      if (writes == checkpointed) continue;
      checkpointed = writes;
      lock.unlock();
      // A connection that has not read the database yet has not opened the WAL, and its
      // checkpoint silently does nothing.
      int rc = Exec(db_.get(), "PRAGMA schema_version");
      int walFrames = 0;
      int copiedFrames = 0;
      if (rc == SQLITE_OK) {
        rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames,
                                       &copiedFrames);
      }
      // BUSY means another checkpoint is already running; the next round catches up. Only the
      // first of a run of failures is logged, since this retries every second.
      if (rc != SQLITE_OK && rc != SQLITE_BUSY && !failing) {
        log::EngineError(std::string("store: background checkpoint failed: ") +
                         sqlite3_errmsg(db_.get()));
      }
      failing = rc != SQLITE_OK && rc != SQLITE_BUSY;
      if (!failing && writes_.load(std::memory_order_relaxed) != writes) {
        interval = kCatchUpInterval;
      } else if (!failing && walFrames > 0 && copiedFrames == walFrames) {
        RestartWal();
      }
      lock.lock();
    }
  }

  // With every frame copied, the next write starts the WAL over and fsyncs its new header. The
  // smallest write there is (user_version rewritten unchanged) puts that fsync on this thread
  // instead of on a game write. If it fails, the game's next write simply does the restart.
  void RestartWal() {
    std::string version;
    if (QueryText(db_.get(), "PRAGMA user_version", &version) == SQLITE_OK && !version.empty()) {
      Exec(db_.get(), ("PRAGMA user_version = " + version).c_str());
    }
  }

  DbPtr db_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool due_ = false;
  std::atomic<uint32_t> writes_{0};
  std::thread thread_;  // last, so it starts after everything it uses exists
};

// Starts background checkpoints for c; without them the writing connection checkpoints itself,
// slower per write but the WAL stays bounded.
std::unique_ptr<Checkpointer> StartCheckpointer(const fs::path& file, Connection& c) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  DbPtr db(raw);
  std::string problem;
  if (rc != SQLITE_OK) {
    problem = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
  } else {
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Its own writes (see RestartWal) must not fsync on commit nor checkpoint on their own.
    Exec(raw, "PRAGMA synchronous=NORMAL");
    Exec(raw, "PRAGMA wal_autocheckpoint=0");
    try {
      return std::make_unique<Checkpointer>(std::move(db));
    } catch (const std::system_error& e) {
      problem = e.what();
    }
  }
  Exec(c.db.get(), "PRAGMA wal_autocheckpoint=1000");
  log::EngineError("store: no background checkpoints for " + file.string() + " (" + problem +
                   "); checkpointing on writes instead");
  return nullptr;
}

// Binds text that may be empty or not NUL-terminated; a null pointer would bind SQL NULL.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

// Resets a cached statement when it goes out of scope: a SELECT left mid-step would hold a read
// transaction open and keep checkpoints from finishing.
class Use {
 public:
  explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Use() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

Store::Entry ReadEntry(sqlite3_stmt* stmt) {
  Store::Entry entry;
  if (const unsigned char* key = sqlite3_column_text(stmt, 0)) {
    entry.key.assign(reinterpret_cast<const char*>(key),
                     static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
  }
  // The type must be read before sqlite3_column_text, which converts the value in place.
  if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
    if (v >= INT32_MIN && v <= INT32_MAX) {
      entry.isInt = true;
      entry.intValue = static_cast<int32_t>(v);
      return entry;
    }
  }
  // Anything else only a hand-edited file holds; it reads as text so dumps still show it.
  if (const unsigned char* text = sqlite3_column_text(stmt, 1)) {
    entry.stringValue.assign(reinterpret_cast<const char*>(text),
                             static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
  }
  return entry;
}

}  // namespace

struct Store::Impl {
  fs::path file;
  std::mutex
      mutex;  // one statement at a time on the connection; the driver may call from its thread
  Connection conn;
  std::unique_ptr<Checkpointer> checkpointer;  // last: stopped before the connection closes

  void Fail(const char* op, std::optional<std::string_view> key = std::nullopt) {
    std::string line = std::string("store: ") + op;
    if (key) line += "(\"" + std::string(*key) + "\")";
    log::EngineError(line + " failed: " + sqlite3_errmsg(conn.db.get()));
  }

  // Steps a write; a failed statement is rolled back by SQLite, so the stored data is unchanged.
  void Write(const char* op, std::optional<std::string_view> key, sqlite3_stmt* stmt) {
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      Fail(op, key);
      return;
    }
    if (checkpointer) checkpointer->NoteWrite();
  }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Store::~Store() = default;

std::unique_ptr<Store> Store::Open(const fs::path& dir) {
  auto impl = std::make_unique<Impl>();
  impl->file = dir / kFileName;
  const std::string file = impl->file.string();
  Connection& conn = impl->conn;
  std::string problem;  // at most one error line per Open, however many steps went wrong

  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) {
    problem = "could not create " + dir.string() + " (" + ec.message() + ")";
  } else if (OpenResult first = OpenFile(impl->file, conn); first.outcome == Outcome::kUnusable) {
    std::string moveError;
    if (std::optional<fs::path> moved = MoveAside(impl->file, &moveError)) {
      problem = "could not use " + file + " (" + first.reason + "); moved it to " + moved->string();
      if (OpenResult fresh = OpenFile(impl->file, conn); fresh.outcome == Outcome::kOk) {
        problem += " and started a fresh store";
      } else {
        problem += ", but a fresh store failed too (" + fresh.reason + ")";
      }
    } else {
      problem = "could not use " + file + " (" + first.reason + ") and could not move it aside (" +
                moveError + ")";
    }
  } else if (first.outcome == Outcome::kTransient) {
    problem = "could not open " + file + " (" + first.reason + ")";
  }

  if (!conn.db) {
    if (OpenResult memory = OpenMemory(conn); memory.outcome == Outcome::kOk) {
      problem += "; keeping data in memory for this run";
    } else {
      problem += "; nothing will be kept (" + memory.reason + ")";
    }
  }
  if (!problem.empty()) log::EngineError("store: " + problem);

  if (conn.db && conn.wal) impl->checkpointer = StartCheckpointer(impl->file, conn);
  return std::unique_ptr<Store>(new Store(std::move(impl)));
}

bool Store::Has(std::string_view key) {
  return Find(key).has_value();
}

int32_t Store::GetInt(std::string_view key, int32_t fallback) {
  const std::optional<Entry> entry = Find(key);
  return entry && entry->isInt ? entry->intValue : fallback;
}

std::string Store::GetString(std::string_view key, std::string_view fallback) {
  std::optional<Entry> entry = Find(key);
  if (entry && !entry->isInt) return std::move(entry->stringValue);
  return std::string(fallback);
}

void Store::SetInt(std::string_view key, int32_t value) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->conn.set) return;
  Use stmt(impl_->conn.set.get());
  if (BindText(stmt.get(), 1, key) != SQLITE_OK ||
      sqlite3_bind_int(stmt.get(), 2, value) != SQLITE_OK) {
    impl_->Fail("SetInt", key);
    return;
  }
  impl_->Write("SetInt", key, stmt.get());
}

void Store::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->conn.set) return;
  Use stmt(impl_->conn.set.get());
  if (BindText(stmt.get(), 1, key) != SQLITE_OK || BindText(stmt.get(), 2, value) != SQLITE_OK) {
    impl_->Fail("SetString", key);
    return;
  }
  impl_->Write("SetString", key, stmt.get());
}

void Store::Delete(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->conn.erase) return;
  Use stmt(impl_->conn.erase.get());
  if (BindText(stmt.get(), 1, key) != SQLITE_OK) {
    impl_->Fail("Delete", key);
    return;
  }
  impl_->Write("Delete", key, stmt.get());
}

void Store::DeleteAll() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->conn.eraseAll) return;
  Use stmt(impl_->conn.eraseAll.get());
  impl_->Write("DeleteAll", std::nullopt, stmt.get());
}

std::vector<Store::Entry> Store::Entries() {
  std::lock_guard lock(impl_->mutex);
  std::vector<Entry> entries;
  if (!impl_->conn.all) return entries;
  Use stmt(impl_->conn.all.get());
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) entries.push_back(ReadEntry(stmt.get()));
  if (rc != SQLITE_DONE) impl_->Fail("Entries");
  return entries;
}

std::optional<Store::Entry> Store::Find(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->conn.find) return std::nullopt;
  Use stmt(impl_->conn.find.get());
  if (BindText(stmt.get(), 1, key) != SQLITE_OK) {
    impl_->Fail("Find", key);
    return std::nullopt;
  }
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) return ReadEntry(stmt.get());
  if (rc != SQLITE_DONE) impl_->Fail("Find", key);
  return std::nullopt;
}

const fs::path& Store::File() const {
  return impl_->file;
}

}  // namespace plat
