/*
 * Runs each GET with libcurl on a thread of its own and hands the result back to the main thread
 * through a queue. Get builds the shared state and gives it to the engine's WebSystem, whose
 * worker fills in the body, status or error and then queues the state under the mutex. BeginFrame
 * empties the queue, marks those states seen and joins their threads; from then on the Request's
 * accessors may be read. Request and worker share ownership of the state, so either may go first.
 */
#include "platform/web/web.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

namespace plat::web {

struct Request::State {
  std::string url;
  GetOptions options;
  // Set from outside the worker while OnProgress reads it during the transfer, so it has to be
  // atomic.
  std::atomic<bool> cancel{false};
  // Written by the worker before it hands the state to the completion queue; read on the main
  // thread only after BeginFrame took it from there (the queue's mutex orders the two).
  std::string error;
  std::string body;
  long status = 0;
  bool seen = false;  // main thread only
};

namespace {

struct Transfer {
  Request::State* state;
  bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Checked before appending, so the body never outgrows the limit: with a limit of 1000 and 900
  // bytes held, a chunk of 100 still fits and one of 101 is refused whole.
  if (t->state->body.size() + n > t->state->options.maxResponseBytes) {
    t->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  t->state->body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return makes curl abort, which is how a cancel reaches a worker waiting on a silent
  // server.
  return static_cast<Transfer*>(user)->state->cancel.load() ? 1 : 0;
}

void Perform(Request::State& s) {
  CURL* c = curl_easy_init();
  if (!c) {
    s.error = "the web library could not start a request";
    return;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Transfer transfer{&s};
  // The lower bound matters because curl takes 0 as no timeout at all: 30 s becomes 30000 ms, a
  // negative setting 1 ms.
  long timeoutMs = static_cast<long>(std::clamp(s.options.timeoutSeconds, 0.001, 86400.0) * 1000.0);
  curl_easy_setopt(c, CURLOPT_URL, s.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // required off the main thread
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is handed back as the answer itself: a 302 sets the status and no error.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.options.caBundle.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.options.caBundle.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // curl calls the progress function only with this at 0, and cancelling depends on those calls.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    if (s.cancel.load())
      s.error = "request cancelled";
    else if (transfer.tooLarge)
      s.error = "answer longer than " + std::to_string(s.options.maxResponseBytes) + " bytes";
    else
      s.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    s.body.clear();
  } else {
    // An error status keeps its body, so text() can still show what the server said; a failed
    // transfer drops its partial body.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &s.status);
    if (s.status >= 400) s.error = "HTTP status " + std::to_string(s.status);
  }
  curl_easy_cleanup(c);
}

class WebSystem final : public EngineSystem {
 public:
  ~WebSystem() override {
    // All flags are set before the first join, so the workers wind down together instead of one
    // after another.
    for (auto& w : workers_) w.state->cancel = true;
    for (auto& w : workers_)
      if (w.thread.joinable()) w.thread.join();
  }

  void Start(std::shared_ptr<Request::State> state) {
    Worker w{std::thread([this, state] {
               Perform(*state);
               std::lock_guard lock(mutex_);
               finished_.push_back(state);
             }),
             state};
    workers_.push_back(std::move(w));
  }

  // Frame step 1: requests that finished since the last frame become done.
  void BeginFrame() override {
    std::vector<std::shared_ptr<Request::State>> finished;
    {
      // The swap keeps the lock short, so workers finishing meanwhile do not wait for the joins
      // below.
      std::lock_guard lock(mutex_);
      finished.swap(finished_);
    }
    for (auto& s : finished) {
      s->seen = true;
      auto it = std::find_if(workers_.begin(), workers_.end(),
                             [&](const Worker& w) { return w.state == s; });
      if (it != workers_.end()) {
        it->thread.join();  // it has only the return left to do
        workers_.erase(it);
      }
    }
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<Request::State> state;
  };
  std::mutex mutex_;
  std::vector<std::shared_ptr<Request::State>> finished_;
  std::vector<Worker> workers_;  // main thread only
};

void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SystemInstaller installer([](Engine& e) { Install(e); });

}  // namespace

Request::Request(std::shared_ptr<State> state) : state_(std::move(state)) {}
Request::~Request() {
  state_->cancel = true;
}
bool Request::done() const {
  return state_->seen;
}
const std::string& Request::error() const {
  return state_->error;
}
const std::string& Request::text() const {
  return state_->body;
}
long Request::status() const {
  return state_->status;
}

std::shared_ptr<Request> Get(std::string url, GetOptions options) {
  auto state = std::make_shared<Request::State>();
  state->url = std::move(url);
  state->options = std::move(options);
  auto request = std::make_shared<Request>(state);
  WebSystem* system = SystemIfRunning<WebSystem>();
  if (!system) {
    state->error = "web requests are not available: the web facility is not installed";
    // Set here because no BeginFrame will ever see this state.
    state->seen = true;
    return request;
  }
  InitLibraryOnce();
  system->Start(std::move(state));
  return request;
}

void Install(Engine& engine) {
  if (!engine.system<WebSystem>()) engine.AddSystem(std::make_unique<WebSystem>());
}

}  // namespace plat::web
