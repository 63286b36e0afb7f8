#include "platform/core/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace plat {

namespace {

// How long a helper (or the caller waiting for the last chunks) spins before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(20);

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spins until ready() holds or kSpin has passed; true when it holds.
template <class Ready>
bool SpinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (int i = 0;; ++i) {
    if (ready()) return true;
    Pause();
    if ((i & 63) == 63 && std::chrono::steady_clock::now() > until) return ready();
  }
}

// Spins, then yields, until ready() holds: what the caller waits for is a helper's running chunk.
template <class Ready>
void WaitUntil(Ready ready) {
  while (!SpinUntil(ready)) std::this_thread::yield();
}

}  // namespace

struct WorkerPool::State {
  // The loop open now (ids rise from 1), 0 between loops. A helper joins a loop by counting
  // itself `inside` and then finding the same loop still open; the caller closes the loop and
  // waits for `inside` to fall to 0 before it touches the loop's fields again.
  // Each counter on a cache line of its own: they are written from every worker.
  alignas(64) std::atomic<uint64_t> open{0};
  alignas(64) std::atomic<int> inside{0};
  uint64_t last = 0;  // the caller's last loop id
  // The current loop, written before it opens.
  alignas(64) ChunkFn fn = nullptr;
  void* body = nullptr;
  int count = 0, chunk = 1;
  // Each worker's share of the chunks: it claims from its own first, then from the others' (a
  // helper that is late or descheduled leaves its share to them). The same worker takes the same
  // items loop after loop, so that their data stays in its cache.
  struct alignas(64) Share {
    std::atomic<int> next{0};  // first chunk not yet claimed
    int end = 0;
  };
  std::unique_ptr<Share[]> shares;  // one per worker, made when the helpers start
  int workers = 1;
  alignas(64) std::atomic<int> done{0};  // items finished
  // Helpers that found no loop for a while sleep here.
  alignas(64) std::mutex mutex;
  std::condition_variable wake;
  std::atomic<int> sleepers{0};
  bool stop = false;  // under mutex
  std::vector<std::thread> threads;
  bool started = false;

  // Claims and runs chunks of the current loop, its own share first, until none is left.
  void Work(int worker) {
    for (int k = 0; k < workers; ++k) {
      Share& share = shares[(worker + k) % workers];
      while (share.next.load(std::memory_order_relaxed) < share.end) {
        const int c = share.next.fetch_add(1, std::memory_order_relaxed);
        if (c >= share.end) break;
        const int begin = c * chunk, end = std::min(begin + chunk, count);
        fn(body, begin, end, worker);
        done.fetch_add(end - begin, std::memory_order_release);
      }
    }
  }

  void Helper(int worker) {
    uint64_t seen = 0;  // the last loop joined or missed
    auto ready = [&] {
      const uint64_t id = open.load();
      return id != 0 && id != seen;
    };
    for (;;) {
      if (!SpinUntil(ready)) {
        std::unique_lock<std::mutex> lock(mutex);
        sleepers.fetch_add(1);
        wake.wait(lock, [&] { return stop || ready(); });
        sleepers.fetch_sub(1);
        if (stop) return;
      }
      const uint64_t id = open.load();
      if (id == 0 || id == seen) continue;
      inside.fetch_add(1);
      if (open.load() == id) Work(worker);
      seen = id;
      inside.fetch_sub(1, std::memory_order_release);
    }
  }
};

int WorkerPool::DefaultHelpers() {
  // hardware_concurrency reads sysfs each time, and the crowd asks every frame.
  static const int helpers =
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0, kMaxDefaultHelpers);
  return helpers;
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool;
  return pool;
}

WorkerPool::WorkerPool(int helpers)
    : helpers_(std::max(helpers, 0)), state_(std::make_unique<State>()) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_all();
  for (std::thread& t : state_->threads) t.join();
}

int WorkerPool::running() const {
  return static_cast<int>(state_->threads.size());
}

void WorkerPool::RunChunks(int count, int chunk, ChunkFn fn, void* body) {
  if (count <= 0) return;
  chunk = std::max(chunk, 1);
  State& s = *state_;
  if (!s.started && helpers_ > 0 && count > chunk) {
    s.started = true;
    try {
      for (int i = 0; i < helpers_; ++i) s.threads.emplace_back([&s, i] { s.Helper(i + 1); });
    } catch (const std::system_error&) {
      // Fewer helpers only make loops slower.
    }
  }
  if (s.threads.empty() || count <= chunk) {
    for (int begin = 0; begin < count; begin += chunk)
      fn(body, begin, std::min(begin + chunk, count), 0);
    return;
  }
  s.fn = fn;
  s.body = body;
  s.count = count;
  s.chunk = chunk;
  s.workers = static_cast<int>(s.threads.size()) + 1;
  if (!s.shares) s.shares = std::make_unique<State::Share[]>(static_cast<size_t>(s.workers));
  const int chunks = (count + chunk - 1) / chunk;
  for (int w = 0; w < s.workers; ++w) {
    State::Share& share = s.shares[w];
    share.next.store(w * chunks / s.workers, std::memory_order_relaxed);
    share.end = (w + 1) * chunks / s.workers;
  }
  s.done.store(0, std::memory_order_relaxed);
  s.open.store(++s.last);
  if (s.sleepers.load() > 0) {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.wake.notify_all();
  }
  s.Work(0);
  // The chunks helpers still hold, then the helpers that joined (they leave at once).
  WaitUntil([&] { return s.done.load(std::memory_order_acquire) == count; });
  s.open.store(0);
  // Sequentially consistent, as the helper's count then check: one of the two sees the other.
  WaitUntil([&] { return s.inside.load() == 0; });
}

}  // namespace plat
