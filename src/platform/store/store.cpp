#include "platform/store/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/log/log.h"

namespace plat {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "store.db";
constexpr std::array<const char*, 3> kLogSuffixes = {"-log0", "-log1", "-log2"};
// Only waits when another process holds the file: this store has one connection of its own.
constexpr int kBusyTimeoutMs = 1000;
// Lets a burst of writes share one commit and one fsync on the writer thread.
constexpr auto kBatchDelay = std::chrono::milliseconds(5);
constexpr auto kRetryInterval = std::chrono::seconds(1);
// While writes keep coming the writer looks for them every kBatchDelay, so the game thread need
// not wake it: waking a thread is a system call that can hand the game's core to another task
// for milliseconds. After this many empty looks it sleeps until the next write wakes it.
constexpr int kIdleRounds = 200;  // a second
// About 800 KB of WAL at 4 KB pages; the writer thread is the only connection, so each
// checkpoint completes and the WAL starts over.
constexpr int kAutoCheckpointPages = 200;
constexpr int64_t kWalSizeLimit = 1 << 20;
// A log past this size (or twice the last snapshot, for a large store) is replaced by a snapshot
// of every value, so the logs stay small even while a slow fsync holds up the commits.
constexpr off_t kCompactAbove = 512 * 1024;
// Room the writer thread allocates and pre-faults in each log, so the game thread's appends are
// copies into memory up to the compaction point; the mapping itself is address space only.
constexpr off_t kLogRoom = kCompactAbove + 64 * 1024;
constexpr size_t kLogMapBytes = 1 << 20;
static_assert(kLogRoom <= static_cast<off_t>(kLogMapBytes));
// Zeroed again each time a log is emptied, written or not: the game's next appends then land on
// pages already dirty, which writeback may have cleaned and write-protected meanwhile.
constexpr off_t kHotBytes = 64 * 1024;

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
  StmtPtr set, erase, eraseAll, all;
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

OpenResult PrepareStore(Connection& c) {
  sqlite3* db = c.db.get();
  int rc = Exec(db, kSchema);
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

// Checks the file and sets the journal up; fills c.wal.
// SQLite's integrity report spans several lines; an error line stays one.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

OpenResult Configure(Connection& c) {
  sqlite3* raw = c.db.get();
  std::string text;
  int rc = QueryText(raw, "PRAGMA quick_check", &text);
  if (rc != SQLITE_OK) return Failed(raw, rc);
  if (text != "ok") return {Outcome::kUnusable, "quick_check: " + OneLine(text)};
  if ((rc = QueryText(raw, "PRAGMA journal_mode=WAL", &text)) != SQLITE_OK) return Failed(raw, rc);
  // A filesystem without shared memory keeps the rollback journal; commits stay durable, only
  // slower, which beats giving up on the file.
  c.wal = text == "wal";
  // Only the writer thread commits, so FULL costs the game nothing and makes each commit durable
  // before the log it came from is emptied.
  rc = Exec(raw, "PRAGMA synchronous=FULL");
  if (rc == SQLITE_OK) {
    rc = Exec(raw, ("PRAGMA wal_autocheckpoint=" + std::to_string(kAutoCheckpointPages)).c_str());
  }
  if (rc == SQLITE_OK) {
    rc = Exec(raw, ("PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimit)).c_str());
  }
  return rc == SQLITE_OK ? PrepareStore(c) : Failed(raw, rc);
}

// On failure c is left empty, so the file is closed and can be renamed.
OpenResult OpenFile(const fs::path& file, Connection& c) {
  c = Connection{};
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  c.db.reset(raw);
  if (rc != SQLITE_OK) {
    OpenResult result = Failed(raw, rc);
    c = Connection{};
    return result;
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Until the file has proved usable, closing must not checkpoint: that would write into a
  // damaged file and delete its -wal, which may hold the newest data.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  OpenResult result = Configure(c);
  if (result.outcome != Outcome::kOk) {
    c = Connection{};
    return result;
  }
  // The last close may fold the WAL back into the file again, leaving a single file behind.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return result;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Renames file and its sidecars to file.corrupt-<unix-ms>[-n]. The sidecars must go too: a -wal
// or a write log left behind would be replayed into the fresh file.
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
  for (const char* suffix :
       {"-wal", "-shm", "-journal", kLogSuffixes[0], kLogSuffixes[1], kLogSuffixes[2]}) {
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

// ---- A damaged -wal ------------------------------------------------------------------------
// SQLite replays a WAL only up to its first frame that fails its checksum and drops the rest
// without a word, commits after the damage included. Frames of this WAL generation (the header's
// salts) beyond a bad one mean such commits; frames of an older generation are normal leftovers.

uint32_t Word(const unsigned char* p, bool bigEndian) {
  return bigEndian ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                   : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
}

void WalChecksum(const unsigned char* p, size_t size, bool bigEndian, uint32_t sum[2]) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    sum[0] += Word(p + i, bigEndian) + sum[1];
    sum[1] += Word(p + i + 4, bigEndian) + sum[0];
  }
}

// Empty when the WAL replays whole; otherwise what SQLite would drop.
std::string WalDamage(const std::string& bytes) {
  constexpr size_t kHeader = 32, kFrameHeader = 24;
  if (bytes.size() < kHeader) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint32_t magic = Word(p, true);
  if (magic != 0x377f0682 && magic != 0x377f0683) return {};
  const bool big = magic & 1;
  const uint32_t pageSize = Word(p + 8, true);
  const size_t frameSize = kFrameHeader + pageSize;
  const size_t frames = pageSize < 512 ? 0 : (bytes.size() - kHeader) / frameSize;
  uint32_t sum[2] = {0, 0};
  WalChecksum(p, 24, big, sum);
  if (sum[0] != Word(p + 24, true) || sum[1] != Word(p + 28, true))
    return frames > 0 ? "its header is damaged; all " + std::to_string(frames) + " frames dropped"
                      : std::string();
  size_t bad = frames;
  size_t later = 0;
  for (size_t i = 0; i < frames; ++i) {
    const unsigned char* f = p + kHeader + i * frameSize;
    const bool ours =
        Word(f + 8, true) == Word(p + 16, true) && Word(f + 12, true) == Word(p + 20, true);
    if (bad < frames) {
      later += ours;
      continue;
    }
    WalChecksum(f, 8, big, sum);
    WalChecksum(f + kFrameHeader, pageSize, big, sum);
    if (!ours || sum[0] != Word(f + 16, true) || sum[1] != Word(f + 20, true)) bad = i;
  }
  if (later == 0) return {};
  return "frame " + std::to_string(bad) + " is damaged; " + std::to_string(later) +
         " later frames dropped";
}

// Keeps a copy of a damaged -wal before SQLite drops what follows the damage; the error line's
// text, or empty when the WAL is whole.
std::string KeepDamagedWal(const fs::path& file) {
  const fs::path wal = file.string() + "-wal";
  std::error_code ec;
  if (!fs::is_regular_file(wal, ec)) return {};
  std::ifstream in(wal, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string damage = WalDamage(bytes);
  if (damage.empty()) return {};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const fs::path copy = wal.string() + ".damaged-" + std::to_string(ms);
  fs::copy_file(wal, copy, ec);
  return wal.string() + " is damaged (" + damage + ": the writes they hold are lost); " +
         (ec ? "could not keep a copy (" + ec.message() + ")" : "kept a copy as " + copy.string());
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

// --- The write log -------------------------------------------------------------------------
// A write is acknowledged once its record is in the kernel's page cache (a copy into a shared
// mapping of the log file, or a pwrite where no room was prepared; no fsync), which a killed
// process cannot undo; the writer thread then commits records into SQLite in batches and empties
// the logs whose records are all committed. Three log files take turns: the game appends to the
// active one while the others wait for their commit. Every record carries the generation of the
// batch it belongs to, and each generation lives in one file; the database's user_version holds
// the last committed generation, so a log that outlived its commit (a power loss after the commit,
// before the emptying reached the disk) is never replayed over newer data.
//
// A log that grows past its limit (the writer is stuck in a slow fsync) is superseded by a
// snapshot: every value, as one record, written to a file whose records are all committed or
// already superseded. One record with one checksum, so a torn snapshot is ignored as a whole.

enum class OpKind : uint8_t {
  kSetInt = 1,
  kSetString = 2,
  kDelete = 3,
  kDeleteAll = 4,
  kSnapshot = 5
};

struct Op {
  OpKind kind = OpKind::kSetInt;
  uint32_t generation = 0;
  int32_t intValue = 0;
  std::string key;
  std::string stringValue;
  std::vector<Store::Entry> snapshot;  // every value, for kSnapshot
};

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = kCrcTable[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

template <typename T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void PutText(std::string& out, std::string_view text) {
  Put(out, static_cast<uint32_t>(text.size()));
  out += text;
}

template <typename T>
bool Take(std::string_view& in, T* value) {
  if (in.size() < sizeof(T)) return false;
  std::memcpy(value, in.data(), sizeof(T));
  in.remove_prefix(sizeof(T));
  return true;
}

bool TakeText(std::string_view& in, std::string* text) {
  uint32_t size = 0;
  if (!Take(in, &size) || in.size() < size) return false;
  text->assign(in.substr(0, size));
  in.remove_prefix(size);
  return true;
}

// Record: body size, CRC-32 of the body, then the body: generation, kind, then the key and value
// (an int, or text to the end of the body) or, for a snapshot, the count and every entry.
constexpr size_t kRecordHeader = 2 * sizeof(uint32_t);

// Into record, reusing its buffer: the game thread encodes every write.
void Encode(const Op& op, std::string& record) {
  record.assign(kRecordHeader, '\0');
  Put(record, op.generation);
  Put(record, static_cast<uint8_t>(op.kind));
  if (op.kind == OpKind::kSnapshot) {
    Put(record, static_cast<uint32_t>(op.snapshot.size()));
    for (const Store::Entry& e : op.snapshot) {
      Put(record, static_cast<uint8_t>(e.isInt));
      PutText(record, e.key);
      if (e.isInt) {
        Put(record, e.intValue);
      } else {
        PutText(record, e.stringValue);
      }
    }
  } else {
    PutText(record, op.key);
    if (op.kind == OpKind::kSetInt) Put(record, op.intValue);
    if (op.kind == OpKind::kSetString) record += op.stringValue;
  }
  const std::string_view written(record);
  const uint32_t header[2] = {static_cast<uint32_t>(record.size() - kRecordHeader),
                              Crc32(written.substr(kRecordHeader))};
  std::memcpy(record.data(), header, sizeof header);
}

bool DecodeSnapshot(std::string_view body, Op* op) {
  uint32_t count = 0;
  if (!Take(body, &count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    Store::Entry e;
    uint8_t isInt = 0;
    if (!Take(body, &isInt) || !TakeText(body, &e.key)) return false;
    e.isInt = isInt != 0;
    if (e.isInt ? !Take(body, &e.intValue) : !TakeText(body, &e.stringValue)) return false;
    op->snapshot.push_back(std::move(e));
  }
  return body.empty();
}

bool Decode(std::string_view body, Op* op) {
  uint8_t kind = 0;
  if (!Take(body, &op->generation) || !Take(body, &kind)) return false;
  op->kind = static_cast<OpKind>(kind);
  if (op->kind == OpKind::kSnapshot) return DecodeSnapshot(body, op);
  if (!TakeText(body, &op->key)) return false;
  switch (op->kind) {
    case OpKind::kSetInt:
      return Take(body, &op->intValue) && body.empty();
    case OpKind::kSetString:
      op->stringValue.assign(body);
      return true;
    case OpKind::kDelete:
    case OpKind::kDeleteAll:
      return body.empty();
    case OpKind::kSnapshot:
      break;
  }
  return false;
}

struct LogFile {
  // kBusy: holds records, maybe not all committed yet; kEmptying: the writer is truncating it.
  enum class State { kEmpty, kActive, kBusy, kEmptying };
  fs::path path;
  int fd = -1;
  State state = State::kEmpty;
  off_t size = 0;                 // where the next record goes
  uint32_t newestGeneration = 0;  // of the records it holds
  // The shared mapping and the prepared part of it: allocated, zeroed and faulted in by the
  // writer thread while no one appends, so copying a record below room makes no system call.
  char* map = nullptr;
  off_t room = 0;
  off_t written = 0;  // the end of everything written since it was last zeroed

  ~LogFile() {
    if (map != nullptr) munmap(map, kLogMapBytes);
    if (fd >= 0) close(fd);
  }
  void MarkEmpty() {
    state = State::kEmpty;
    size = 0;
    newestGeneration = 0;
  }
};

// Reads the valid records at the front of a log; a torn or damaged record (the write a kill
// interrupted, never acknowledged) ends it and is cut off so later appends follow valid data.
std::vector<Op> ReadLog(LogFile& log) {
  std::vector<Op> ops;
  std::string bytes;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = pread(log.fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  std::string_view rest(bytes);
  size_t valid = 0;
  while (rest.size() >= kRecordHeader) {
    uint32_t size = 0;
    uint32_t crc = 0;
    std::string_view header = rest.substr(0, kRecordHeader);
    Take(header, &size);
    Take(header, &crc);
    if (rest.size() - kRecordHeader < size) break;
    const std::string_view body = rest.substr(kRecordHeader, size);
    Op op;
    if (Crc32(body) != crc || !Decode(body, &op)) break;
    log.newestGeneration = std::max(log.newestGeneration, op.generation);
    ops.push_back(std::move(op));
    valid += kRecordHeader + size;
    rest.remove_prefix(kRecordHeader + size);
  }
  log.size = static_cast<off_t>(valid);
  log.written = log.size;
  log.room = 0;  // the file is cut to its records below
  log.state = valid == 0 ? LogFile::State::kEmpty : LogFile::State::kBusy;
  if (valid != bytes.size() && ftruncate(log.fd, log.size) != 0) {
    log::EngineError("store: could not cut the damaged end off " + log.path.string() + " (" +
                     std::strerror(errno) + ")");
  }
  return ops;
}

// The file never shrinks below the room, which stays mapped: its part of the torn record is zeroed.
void CutTornRecord(LogFile& log) {
  if (log.size < log.room) std::memset(log.map + log.size, 0, log.room - log.size);
  if (ftruncate(log.fd, std::max(log.size, log.room)) != 0) {
    // The torn record fails its check on the next open and is dropped there.
  }
}

// Appends a whole record or nothing: a short write is cut off again. Within the prepared room it
// is a copy into the mapping (the page cache itself), with no system call that could block.
bool Append(LogFile& log, std::string_view record, int* error) {
  const off_t end = log.size + static_cast<off_t>(record.size());
  if (end <= log.room) {
    std::memcpy(log.map + log.size, record.data(), record.size());
    log.size = end;
    log.written = std::max(log.written, end);
    return true;
  }
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = pwrite(log.fd, record.data() + done, record.size() - done,
                             log.size + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : ENOSPC;
      if (done > 0) CutTornRecord(log);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  log.size = end;
  log.written = std::max(log.written, end);
  return true;
}

// Writer thread, on a log no one appends to: zeroes what was written (a stale record left behind
// could be read back after a kill) and prepares the room, so the game's copies never fault in a
// page or allocate a block. A disk too full for the room leaves it as it was: appends past the
// room are pwrites, which report a full disk as it happens.
bool ResetLog(LogFile& log) {
  if (log.map == nullptr) return ftruncate(log.fd, 0) == 0;
  const off_t hot = std::min(log.room, std::max(log.written, kHotBytes));
  std::memset(log.map, 0, static_cast<size_t>(hot));
  if (log.written > log.room && ftruncate(log.fd, log.room) != 0) return false;
  log.written = 0;
  if (log.room >= kLogRoom) return true;
  if (fallocate(log.fd, 0, log.room, kLogRoom - log.room) != 0) {
    return ftruncate(log.fd, log.room) == 0;  // a partial allocation is given back
  }
  std::memset(log.map + log.room, 0, static_cast<size_t>(kLogRoom - log.room));
  log.room = kLogRoom;
  return true;
}

// Steps one cached statement with key (and value) bound.
int StepWith(sqlite3_stmt* raw, std::string_view key, const Store::Entry* value) {
  Use stmt(raw);
  int rc = key.data() != nullptr ? BindText(raw, 1, key) : SQLITE_OK;
  if (rc == SQLITE_OK && value != nullptr) {
    rc = value->isInt ? sqlite3_bind_int(raw, 2, value->intValue)
                      : BindText(raw, 2, value->stringValue);
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(raw);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int StepOp(const Connection& c, const Op& op) {
  switch (op.kind) {
    case OpKind::kSetInt:
    case OpKind::kSetString: {
      const Store::Entry value{{}, op.kind == OpKind::kSetInt, op.intValue, op.stringValue};
      return StepWith(c.set.get(), op.key, &value);
    }
    case OpKind::kDelete:
      return StepWith(c.erase.get(), op.key, nullptr);
    case OpKind::kDeleteAll:
      return StepWith(c.eraseAll.get(), {}, nullptr);
    case OpKind::kSnapshot: {
      int rc = StepWith(c.eraseAll.get(), {}, nullptr);
      for (size_t i = 0; rc == SQLITE_OK && i < op.snapshot.size(); ++i) {
        rc = StepWith(c.set.get(), op.snapshot[i].key, &op.snapshot[i]);
      }
      return rc;
    }
  }
  return SQLITE_MISUSE;
}

// The ops that decide the outcome, in order: the last one of each key, and nothing before the
// last clear or snapshot.
std::vector<const Op*> Deciding(const std::vector<Op>& ops) {
  std::vector<const Op*> kept;
  std::set<std::string_view> seen;
  for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
    if (it->kind == OpKind::kDeleteAll || it->kind == OpKind::kSnapshot) {
      kept.push_back(&*it);
      break;
    }
    if (seen.insert(it->key).second) kept.push_back(&*it);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

// Commits ops and the generation they reach as one transaction; on failure nothing changes.
bool Commit(const Connection& c, const std::vector<Op>& ops, uint32_t generation,
            std::string* error) {
  sqlite3* db = c.db.get();
  int rc = Exec(db, "BEGIN IMMEDIATE");
  for (const Op* op : Deciding(ops)) {
    if (rc == SQLITE_OK) rc = StepOp(c, *op);
  }
  if (rc == SQLITE_OK) {
    rc = Exec(db, ("PRAGMA user_version = " + std::to_string(generation)).c_str());
  }
  if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
  if (rc == SQLITE_OK) return true;
  *error = sqlite3_errmsg(db);
  Exec(db, "ROLLBACK");
  return false;
}

}  // namespace

struct Store::Impl {
  using State = LogFile::State;

  fs::path file;
  // Guards the values, the pending batch and the logs' states: the game thread and the driver
  // thread read and write under it; the writer thread takes it only to swap batches and states.
  std::mutex mutex;
  std::map<std::string, Entry, std::less<>> values;
  std::vector<Op> pending;
  std::string record;  // the game thread's encoding buffer
  std::array<LogFile, 3> logs;
  size_t active = 0;
  uint32_t generation = 1;      // of the records being appended now
  uint32_t committed = 0;       // the newest generation in the database
  uint32_t latestSnapshot = 0;  // records older than this are covered by a snapshot in a log
  off_t compactAbove = kCompactAbove;
  bool durable = false;  // false: memory only

  // The writer thread's own; the connection is its alone once it runs.
  Connection conn;
  std::vector<Op> uncommitted;  // batches whose commit failed, retried first
  std::condition_variable wake;
  bool writerWaiting = false;  // asleep until woken, not looking for writes on its own
  bool stop = false;
  std::thread writer;

  ~Impl() { StopWriter(); }

  void Apply(const Op& op);
  void Write(const char* name, Op op);
  void Compact();
  bool LoadEntries(std::string* error);
  bool OpenLogs(std::string* error);
  void Recover();
  void RestartGenerations();
  void StartWriter();
  void StopWriter();
  void RunWriter();
  void CommitBatch(std::vector<Op> batch, uint32_t batchGeneration, bool& failing);
  void EmptyCommittedLogs();
};

void Store::Impl::Apply(const Op& op) {
  switch (op.kind) {
    case OpKind::kSetInt:
    case OpKind::kSetString: {
      // A key already present is updated in place: rewriting a value allocates nothing.
      auto it = values.find(op.key);
      if (it == values.end()) it = values.emplace(op.key, Entry{op.key, false, 0, {}}).first;
      Entry& entry = it->second;
      entry.isInt = op.kind == OpKind::kSetInt;
      entry.intValue = entry.isInt ? op.intValue : 0;
      if (entry.isInt) {
        entry.stringValue.clear();
      } else {
        entry.stringValue = op.stringValue;
      }
      break;
    }
    case OpKind::kDelete:
      if (auto it = values.find(op.key); it != values.end()) values.erase(it);
      break;
    case OpKind::kDeleteAll:
      values.clear();
      break;
    case OpKind::kSnapshot:
      values.clear();
      for (const Entry& e : op.snapshot) values.insert_or_assign(e.key, e);
      break;
  }
}

// Game thread: the write counts once its record is in the active log.
void Store::Impl::Write(const char* name, Op op) {
  std::lock_guard lock(mutex);
  if (!durable) {
    Apply(op);
    return;
  }
  op.generation = generation;
  int error = 0;
  LogFile& log = logs[active];
  Encode(op, record);
  if (!Append(log, record, &error)) {
    std::string line = std::string("store: ") + name;
    if (op.kind != OpKind::kDeleteAll) line += "(\"" + op.key + "\")";
    line += " failed: " + std::string(std::strerror(error));
    if (error == ENOSPC || error == EDQUOT) {
      // A full disk fails every later write too: rather than a run whose values stop changing,
      // keep this one and all later ones in memory. Everything written before stays saved.
      log::EngineError(line +
                       "; the disk is full: keeping data in memory for the rest of this run");
      durable = false;
      Apply(op);
      return;
    }
    log::EngineError(line);
    return;
  }
  log.newestGeneration = generation;
  Apply(op);
  pending.push_back(std::move(op));
  if (writerWaiting) {
    writerWaiting = false;
    wake.notify_one();
  }
  if (log.size > compactAbove) Compact();
}

// Writes a snapshot of every value to a log whose records are no longer needed, which then takes
// the writes; the active log's records and the pending batch are covered by it.
void Store::Impl::Compact() {
  size_t target = logs.size();
  for (size_t i = 0; i < logs.size(); ++i) {
    const LogFile& log = logs[i];
    const bool unneeded = log.state == State::kEmpty ||
                          (log.state == State::kBusy && (log.newestGeneration <= committed ||
                                                         log.newestGeneration < latestSnapshot));
    if (i != active && unneeded) target = i;
  }
  if (target == logs.size()) return;  // every other log still holds needed records
  Op snapshot{OpKind::kSnapshot, generation + 1, 0, {}, {}, {}};
  snapshot.snapshot.reserve(values.size());
  for (const auto& [key, entry] : values) snapshot.snapshot.push_back(entry);
  std::string record;
  Encode(snapshot, record);
  LogFile& next = logs[target];
  next.size = 0;
  int error = 0;
  if (!Append(next, record, &error)) {
    // Its old records were not needed; a torn snapshot at its front hides them on the next open.
    next.state = State::kBusy;
    return;
  }
  ++generation;
  logs[active].state = State::kBusy;
  next.state = State::kActive;
  next.newestGeneration = generation;
  active = target;
  latestSnapshot = generation;
  compactAbove = std::max(kCompactAbove, 2 * static_cast<off_t>(record.size()));
  pending.clear();
  pending.push_back(std::move(snapshot));
}

bool Store::Impl::LoadEntries(std::string* error) {
  std::string version;
  int rc = QueryText(conn.db.get(), "PRAGMA user_version", &version);
  if (rc == SQLITE_OK) {
    committed = static_cast<uint32_t>(std::strtoul(version.c_str(), nullptr, 10));
    Use stmt(conn.all.get());
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      Entry entry = ReadEntry(stmt.get());
      values.insert_or_assign(entry.key, std::move(entry));
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) *error = sqlite3_errmsg(conn.db.get());
  return rc == SQLITE_OK;
}

bool Store::Impl::OpenLogs(std::string* error) {
  for (size_t i = 0; i < logs.size(); ++i) {
    LogFile& log = logs[i];
    log.path = file.string() + kLogSuffixes[i];
    log.fd = open(log.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (log.fd < 0) {
      *error = "could not open " + log.path.string() + " (" + std::strerror(errno) + ")";
      return false;
    }
    // Without a mapping every append is a pwrite: slower, just as safe.
    void* map = mmap(nullptr, kLogMapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, log.fd, 0);
    if (map != MAP_FAILED) log.map = static_cast<char*>(map);
  }
  return true;
}

// Takes back what a killed run left in the logs: into the values at once, into the database by
// the writer thread. Nothing is written here, which keeps a start after a kill quick.
void Store::Impl::Recover() {
  std::vector<Op> ops;
  for (LogFile& log : logs) {
    for (Op& op : ReadLog(log)) {
      if (op.generation > committed) ops.push_back(std::move(op));
    }
  }
  std::stable_sort(ops.begin(), ops.end(),
                   [](const Op& a, const Op& b) { return a.generation < b.generation; });
  uint32_t newest = committed;
  for (const Op& op : ops) {
    Apply(op);
    newest = std::max(newest, op.generation);
  }
  generation = newest + 1;
  uncommitted = std::move(ops);
  // Logs holding only committed records are emptied by the writer's first round; the smallest
  // log takes the writes until then.
  active = 0;
  for (size_t i = 1; i < logs.size(); ++i) {
    if (logs[i].size < logs[active].size) active = i;
  }
  logs[active].state = State::kActive;
  // The writer's first round prepares room in the logs that hold nothing to replay.
  for (LogFile& log : logs) {
    if (log.state == State::kEmpty && &log != &logs[active]) log.state = State::kBusy;
  }
  RestartGenerations();
}

// With every log empty nothing older can be replayed, so the counter may start over long before
// it could run past user_version's 31 bits.
void Store::Impl::RestartGenerations() {
  constexpr uint32_t kRestartAbove = 1u << 30;
  for (const LogFile& log : logs) {
    if (log.size != 0) return;
  }
  std::string error;
  if (committed > kRestartAbove) {
    Exec(conn.db.get(), "PRAGMA synchronous=NORMAL");
    if (Commit(conn, {}, 0, &error)) {
      committed = 0;
      generation = 1;
    }
    Exec(conn.db.get(), "PRAGMA synchronous=FULL");
  }
}

void Store::Impl::StartWriter() {
  try {
    writer = std::thread([this] { RunWriter(); });
  } catch (const std::system_error& e) {
    // Writes still reach the log and survive a kill; the next start commits them.
    log::EngineError(std::string("store: no writer thread (") + e.what() +
                     "); writes are kept in the log until the next start");
  }
}

void Store::Impl::StopWriter() {
  if (!writer.joinable()) return;
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  wake.notify_one();
  writer.join();
  // Everything committed: the logs are no longer needed, and a clean close leaves one file.
  if (uncommitted.empty() && pending.empty()) {
    for (LogFile& log : logs) unlink(log.path.c_str());
  }
}

void Store::Impl::RunWriter() {
  bool failing = false;
  EmptyCommittedLogs();
  std::unique_lock lock(mutex);
  int idleRounds = kIdleRounds;
  while (true) {
    if (!stop && idleRounds >= kIdleRounds) {
      writerWaiting = true;
      wake.wait(lock, [this] { return stop || !pending.empty() || !uncommitted.empty(); });
      writerWaiting = false;
    }
    if (!stop) {
      lock.unlock();
      std::this_thread::sleep_for(failing ? std::chrono::milliseconds(kRetryInterval)
                                          : kBatchDelay);
      lock.lock();
    }
    if (pending.empty() && uncommitted.empty()) {
      if (stop) break;  // nothing left
      ++idleRounds;
      continue;
    }
    idleRounds = 0;
    std::vector<Op> batch = std::move(pending);
    pending.clear();
    const uint32_t batchGeneration = generation++;
    // An empty log takes the next writes, so the one just left can be emptied after the commit.
    for (size_t i = 0; i < logs.size(); ++i) {
      if (logs[i].state != State::kEmpty) continue;
      logs[active].state = State::kBusy;
      logs[i].state = State::kActive;
      active = i;
      break;
    }
    lock.unlock();
    CommitBatch(std::move(batch), batchGeneration, failing);
    if (!failing) EmptyCommittedLogs();
    lock.lock();
    if (failing && stop) break;  // the logs keep the rest for the next start
  }
}

void Store::Impl::CommitBatch(std::vector<Op> batch, uint32_t batchGeneration, bool& failing) {
  if (uncommitted.empty()) {
    uncommitted = std::move(batch);
  } else {
    std::move(batch.begin(), batch.end(), std::back_inserter(uncommitted));
  }
  std::string error;
  if (!Commit(conn, uncommitted, batchGeneration, &error)) {
    // Only the first of a run of failures is logged, since this retries every second.
    if (!failing) log::EngineError("store: could not commit to " + file.string() + ": " + error);
    failing = true;
    return;
  }
  failing = false;
  uncommitted.clear();
  std::lock_guard lock(mutex);
  committed = batchGeneration;
}

// The emptying runs outside the lock: it may wait for writeback, which the game thread must
// never wait for. A log being emptied is neither handed out nor written meanwhile.
void Store::Impl::EmptyCommittedLogs() {
  std::vector<LogFile*> done;
  {
    std::lock_guard lock(mutex);
    for (LogFile& log : logs) {
      if (log.state == State::kBusy && log.newestGeneration <= committed) {
        log.state = State::kEmptying;
        done.push_back(&log);
      }
    }
  }
  for (LogFile* log : done) {
    const bool ok = ResetLog(*log);
    if (!ok) {
      log::EngineError("store: could not empty " + log->path.string() + " (" +
                       std::strerror(errno) + ")");
    }
    std::lock_guard lock(mutex);
    if (ok) {
      log->MarkEmpty();
    } else {
      log->state = State::kBusy;
    }
  }
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Store::~Store() = default;

namespace {

// Opens the file, moving an unusable one aside; returns the error line's text, empty if none.
std::string OpenOrReplace(const fs::path& dir, const fs::path& file, Connection& conn) {
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) return "could not create " + dir.string() + " (" + ec.message() + ")";
  const std::string walDamage = KeepDamagedWal(file);
  const OpenResult first = OpenFile(file, conn);
  if (first.outcome == Outcome::kTransient) {
    return "could not open " + file.string() + " (" + first.reason + ")";
  }
  if (first.outcome == Outcome::kOk) return walDamage;
  std::string moveError;
  const std::optional<fs::path> moved = MoveAside(file, &moveError);
  if (!moved) {
    return "could not use " + file.string() + " (" + first.reason +
           ") and could not move it aside (" + moveError + ")";
  }
  std::string problem =
      "could not use " + file.string() + " (" + first.reason + "); moved it to " + moved->string();
  if (const OpenResult fresh = OpenFile(file, conn); fresh.outcome == Outcome::kOk) {
    return problem + " and started a fresh store";
  } else {
    return problem + ", but a fresh store failed too (" + fresh.reason + ")";
  }
}

}  // namespace

std::unique_ptr<Store> Store::Open(const fs::path& dir) {
  auto impl = std::make_unique<Impl>();
  impl->file = dir / kFileName;
  std::string problem = OpenOrReplace(dir, impl->file, impl->conn);
  if (impl->conn.db) {
    std::string error;
    if (!impl->LoadEntries(&error)) {
      problem += (problem.empty() ? "" : "; ") +
                 ("could not read " + impl->file.string() + " (" + error + ")");
      impl->values.clear();
      impl->conn = Connection{};
    } else if (sqlite3_db_readonly(impl->conn.db.get(), "main") == 1) {
      // SQLite opens a write-protected file read-only without a word, and every commit would
      // fail; its values are read, the writes of this run stay in memory.
      problem += (problem.empty() ? "" : "; ") + impl->file.string() +
                 " is read-only: its values are read, but nothing written now is saved";
      impl->conn = Connection{};
    } else if (!impl->OpenLogs(&error)) {
      problem += (problem.empty() ? "" : "; ") + error;
      impl->conn = Connection{};
    }
  }
  if (!impl->conn.db) {
    problem += "; keeping data in memory for this run";
  } else {
    impl->durable = true;
    impl->Recover();
    impl->StartWriter();
  }
  if (!problem.empty()) log::EngineError("store: " + problem);
  return std::unique_ptr<Store>(new Store(std::move(impl)));
}

bool Store::Has(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  return impl_->values.find(key) != impl_->values.end();
}

int32_t Store::GetInt(std::string_view key, int32_t fallback) {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->values.find(key);
  return it != impl_->values.end() && it->second.isInt ? it->second.intValue : fallback;
}

std::string Store::GetString(std::string_view key, std::string_view fallback) {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->values.find(key);
  if (it != impl_->values.end() && !it->second.isInt) return it->second.stringValue;
  return std::string(fallback);
}

void Store::SetInt(std::string_view key, int32_t value) {
  impl_->Write("SetInt", Op{OpKind::kSetInt, 0, value, std::string(key), {}});
}

void Store::SetString(std::string_view key, std::string_view value) {
  impl_->Write("SetString", Op{OpKind::kSetString, 0, 0, std::string(key), std::string(value)});
}

void Store::Delete(std::string_view key) {
  impl_->Write("Delete", Op{OpKind::kDelete, 0, 0, std::string(key), {}});
}

void Store::DeleteAll() {
  impl_->Write("DeleteAll", Op{OpKind::kDeleteAll, 0, 0, {}, {}});
}

std::vector<Store::Entry> Store::Entries() {
  std::lock_guard lock(impl_->mutex);
  std::vector<Entry> entries;
  entries.reserve(impl_->values.size());
  for (const auto& [key, entry] : impl_->values) entries.push_back(entry);
  return entries;
}

std::optional<Store::Entry> Store::Find(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  return it->second;
}

const fs::path& Store::File() const {
  return impl_->file;
}

}  // namespace plat
