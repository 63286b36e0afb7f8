// Web GET requests. A request runs on its own worker thread; the frame's first step marks finished
// requests done, so a routine on the main thread waits for one with
//   co_await plat::WaitUntil([req] { return req->done(); });
// and then reads error() and text(). HTTPS always verifies the server's certificate and name.
// Dropping the last reference to an unfinished request cancels it; engine shutdown cancels and
// joins every worker, so a silent server never holds up the frames or the exit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace plat {
class Engine;
}

namespace plat::web {

struct GetOptions {
  std::string caBundle;               // PEM file of trusted CAs; empty: the system's trust store
  double timeoutSeconds = 30;         // whole request, connection included, in seconds
  size_t maxResponseBytes = 1 << 20;  // a longer answer fails the request
};

class Request {
 public:
  struct State;  // shared with the worker thread
  explicit Request(std::shared_ptr<State> state);
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // Main thread only. True from the first frame step after the worker finished.
  bool done() const;
  // Valid once done. Empty error: success (a status of 400 or more is an error).
  const std::string& error() const;
  const std::string& text() const;
  long status() const;  // HTTP status, 0 when no answer came

 private:
  std::shared_ptr<State> state_;
};

// Starts a GET. Without a running web facility the request is done at once with an error.
std::shared_ptr<Request> Get(std::string url, GetOptions options = {});

// Adds the web facility to an engine (the app does this at start-up; tests may do it themselves).
void Install(Engine& engine);

}  // namespace plat::web
