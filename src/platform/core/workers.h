// A small pool of helper threads that split one loop between them and the calling thread. The
// helpers start on the first loop that wants them and stay until the pool goes; between loops
// they spin for a few tens of microseconds (the next loop of a frame usually follows at once),
// then sleep. Failing to start a helper only leaves fewer of them. One caller at a time.
#pragma once

#include <memory>
#include <type_traits>

namespace plat {

class WorkerPool {
 public:
  // Helpers a pool gets by default: one less than the hardware threads, at most kMaxDefaultHelpers
  // (phones have 8 cores, several of them slow; more helpers rarely pay for their waking).
  static constexpr int kMaxDefaultHelpers = 4;
  static int DefaultHelpers();
  // The process's pool with the default helpers, made on first use and joined at exit: engine
  // facilities share it, so its threads start once however many engines come and go.
  static WorkerPool& Shared();

  // `helpers` threads beside the caller; 0 runs every loop on the calling thread.
  explicit WorkerPool(int helpers = DefaultHelpers());
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Helpers asked for; workers are numbered 0 (the calling thread) to helpers().
  int helpers() const { return helpers_; }
  // Helpers running now (fewer than asked for when starting one failed, 0 before the first loop).
  int running() const;

  // Calls body(begin, end, worker) for chunks of `chunk` items covering [0, count) and returns
  // once all are done. Which worker takes which chunk varies from run to run; a body must not
  // throw, nor call Run on the same pool. Everything written before Run is seen by every body, and
  // everything the bodies wrote is seen after it.
  template <class Body>
  void Run(int count, int chunk, Body&& body) {
    auto call = [](void* b, int begin, int end, int worker) {
      (*static_cast<std::remove_reference_t<Body>*>(b))(begin, end, worker);
    };
    RunChunks(count, chunk, call, &body);
  }

 private:
  using ChunkFn = void (*)(void* body, int begin, int end, int worker);
  void RunChunks(int count, int chunk, ChunkFn fn, void* body);
  struct State;
  int helpers_ = 0;
  std::unique_ptr<State> state_;
};

}  // namespace plat
