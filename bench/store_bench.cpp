// Store latency on the calling thread. Writes are timed one by one: the goal is about the worst
// write a frame can hit, which an average hides.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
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

void BM_SetInt(benchmark::State& state) {
  TempStore store("set_int");
  const std::vector<std::string> keys = Keys();
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  int32_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    (*store).SetInt(keys[static_cast<size_t>(i) % keys.size()], i);
    const auto end = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    ++i;
  }
  ReportLatencies(state, us);
}
BENCHMARK(BM_SetInt)->Iterations(20'000)->Unit(benchmark::kMicrosecond);

void BM_SetString(benchmark::State& state) {
  TempStore store("set_string");
  const std::vector<std::string> keys = Keys();
  const std::string value(64, 's');
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  size_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    (*store).SetString(keys[i++ % keys.size()], value);
    const auto end = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  ReportLatencies(state, us);
}
BENCHMARK(BM_SetString)->Iterations(20'000)->Unit(benchmark::kMicrosecond);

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
