// Store latency on the calling thread. Writes are timed one by one: the goal is about the worst
// write a frame can hit, which an average hides.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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
  explicit TempStore(const char* name)
      : dir_(fs::temp_directory_path() /
             (std::string("store_bench_") + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    store_ = plat::Store::Open(dir_);
  }
  ~TempStore() {
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  plat::Store& operator*() { return *store_; }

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

}  // namespace

BENCHMARK_MAIN();
