// Routines: C++20 coroutines owned by the component that started them.
//
//   plat::Routine Win() { co_await plat::WaitSeconds(3.5); ShowPanel(); }
//   StartRoutine(Win());
//
// The body runs up to its first wait inside the call that creates it (so inside StartRoutine's
// argument). Waits:
//  - WaitSeconds(s): scaled game time. Resumes in the first frame, after the one in which the wait
//    began, at which the scaled frame times summed since the wait began reach s (within 1e-6 s).
//    At a 1/60 s frame, 3.5 s resumes on the 210th frame. At time scale 0 it stands still.
//  - NextFrame(): the routine step of the next frame.
//  - EndOfFrame(): the end-of-frame step of this frame.
//  - WaitUntil(pred): the first routine step at which pred() is true.
// A routine ends when its component is destroyed or its object becomes inactive.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace plat {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double waitSeconds = 0;
    double waited = 0;
    uint64_t waitFrame = 0;  // the frame in which the wait began
    std::function<bool()> until;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Done() const { return !handle_ || handle_.done(); }
  std::coroutine_handle<promise_type> handle() const { return handle_; }
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

 private:
  std::coroutine_handle<promise_type> handle_;
};

namespace detail {
uint64_t CurrentFrame();
}

struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Seconds;
    p.waitSeconds = seconds;
    p.waited = 0;
    p.waitFrame = detail::CurrentFrame();
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::NextFrame;
    h.promise().waitFrame = detail::CurrentFrame();
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::EndOfFrame;
    h.promise().waitFrame = detail::CurrentFrame();
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> pred;
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return pred && pred(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    h.promise().wait = WaitKind::Until;
    h.promise().until = std::move(pred);
    h.promise().waitFrame = detail::CurrentFrame();
  }
  void await_resume() const noexcept {}
};

}  // namespace plat
