// Store latency on the calling thread. Writes are timed one by one: the goal is about the worst
// write a frame can hit, which an average hides.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 500;  // about what a game keeps: settings, progress, unlocks

// A fresh store directory for one benchmark run, removed afterwards.
class TempStore {
 public:
  explicit TempStore(const char* name, bool open = true)
      : dir_(fs::temp_directory_path() /
             (std::string("store_bench_") + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    if (open) store_ = plat::Store::Open(dir_);
  }
  ~TempStore() {
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  plat::Store& operator*() { return *store_; }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
  std::unique_ptr<plat::Store> store_;
};

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back("progress.level" + std::to_string(i));
  return keys;
}

void ReportLatencies(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["max_us"] = us.back();
}

// Times each write; pauseUs between writes (untimed) lets background checkpoints catch up and
// the WAL start over, which back-to-back writes never allow.
template <typename WriteFn>
void TimeWrites(benchmark::State& state, int pauseUs, WriteFn write) {
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  size_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    write(i++);
    const auto end = std::chrono::steady_clock::now();
    const std::chrono::duration<double> took = end - start;
    state.SetIterationTime(took.count());
    us.push_back(took.count() * 1e6);
    if (pauseUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
  }
  ReportLatencies(state, us);
}

void BM_SetInt(benchmark::State& state) {
  TempStore store("set_int");
  const std::vector<std::string> keys = Keys();
  TimeWrites(state, static_cast<int>(state.range(0)),
             [&](size_t i) { (*store).SetInt(keys[i % keys.size()], static_cast<int32_t>(i)); });
}
// Arg: pause between writes in microseconds.
BENCHMARK(BM_SetInt)->Arg(0)->Iterations(20'000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetInt)->Arg(1000)->Iterations(3'000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SetString(benchmark::State& state) {
  TempStore store("set_string");
  const std::vector<std::string> keys = Keys();
  // Varies with i: rewriting identical bytes leaves the page clean and writes nothing at all.
  std::string value(64, 's');
  TimeWrites(state, 0, [&](size_t i) {
    value.replace(0, 8, std::to_string(10'000'000 + i));
    (*store).SetString(keys[i % keys.size()], value);
  });
}
BENCHMARK(BM_SetString)->Iterations(20'000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  TempStore store("get_int");
  const std::vector<std::string> keys = Keys();
  for (int i = 0; i < kKeys; ++i) (*store).SetInt(keys[static_cast<size_t>(i)], i);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize((*store).GetInt(keys[i++ % keys.size()]));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

// Bytes of everything beside the database file: the WAL and any write logs.
uintmax_t SidecarBytes(const fs::path& dir) {
  uintmax_t total = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    if (e.path().filename() != "store.db") total += e.file_size(ec);
  }
  return total;
}

// This thread's voluntary context switches so far: each is a wait on a lock or the disk. A slow
// write without one was preempted (the machine is busy), not held up by the store.
long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// The game's pattern: writes at random moments 0 to 1 ms apart, so background work runs among
// them. Reports the share of writes over 1 ms besides the percentiles, and how many of those
// waited (a voluntary switch) rather than being preempted on a loaded machine.
void BM_SpacedWrites(benchmark::State& state) {
  TempStore store("spaced");
  const std::vector<std::string> keys = Keys();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pauseUs(0, 1000);
  std::vector<double> us;
  size_t i = 0;
  int waited = 0;
  for (auto _ : state) {
    const long before = VoluntarySwitches();
    const auto start = std::chrono::steady_clock::now();
    (*store).SetInt(keys[i % keys.size()], static_cast<int32_t>(i));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    us.push_back(took.count() * 1e6);
    if (us.back() > 1000 && VoluntarySwitches() > before) ++waited;
    ++i;
    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(rng)));
  }
  state.counters["over_1ms_waited"] = waited;
  state.counters["over_1ms"] =
      static_cast<double>(std::count_if(us.begin(), us.end(), [](double u) { return u > 1000; }));
  std::sort(us.begin(), us.end());
  state.counters["p999_us"] = us[us.size() * 999 / 1000];
  ReportLatencies(state, us);
}
BENCHMARK(BM_SpacedWrites)->Iterations(100'000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Back-to-back writes for range(0) seconds; reports the largest the WAL and logs grew.
void BM_SustainedWrites(benchmark::State& state) {
  TempStore store("sustained");
  const std::vector<std::string> keys = Keys();
  std::string value(64, 'v');
  uintmax_t largest = 0;
  size_t writes = 0;
  for (auto _ : state) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(state.range(0));
    while (std::chrono::steady_clock::now() < end) {
      for (int n = 0; n < 1000; ++n, ++writes) {
        value.replace(0, 8, std::to_string(10'000'000 + writes % 10'000'000));
        (*store).SetString(keys[writes % keys.size()], value);
      }
      largest = std::max(largest, SidecarBytes(store.Dir()));
    }
  }
  state.counters["max_log_MB"] = static_cast<double>(largest) / (1 << 20);
  state.counters["writes_per_s"] =
      static_cast<double>(writes) / static_cast<double>(state.range(0));
}
BENCHMARK(BM_SustainedWrites)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

// A child writes back to back for range(0) seconds and is killed; the time is the next Open
// (recovery included) and its first read.
void BM_OpenAfterKill(benchmark::State& state) {
  TempStore store("after_kill", false);
  const std::vector<std::string> keys = Keys();
  for (auto _ : state) {
    state.PauseTiming();
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      auto child = plat::Store::Open(store.Dir());
      std::string value(64, 'v');
      for (size_t n = 0;; ++n) {
        value.replace(0, 8, std::to_string(10'000'000 + n % 10'000'000));
        child->SetString(keys[n % keys.size()], value);
      }
    }
    std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    state.counters["log_MB"] = static_cast<double>(SidecarBytes(store.Dir())) / (1 << 20);
    state.ResumeTiming();
    auto reopened = plat::Store::Open(store.Dir());
    benchmark::DoNotOptimize(reopened->GetString(keys[0]));
    state.PauseTiming();
    reopened.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAfterKill)->Arg(5)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
