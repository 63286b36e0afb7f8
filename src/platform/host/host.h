// The bridge to the host activity (on Android, the Java activity around the game).
//
// Calls out: a method name with no arguments, or with three strings. Every failure is caught and
// dropped. Backends: none (calls dropped), record (dropped and recorded in the "host" journal, for
// tests and the driver), dev and jni (see docs/host-protocol.md).
//
// Messages in: one thread-safe entry (object name, method name, string value). Messages are queued
// and delivered on the main thread at the start of the next frame, to the first active object of
// that name, and only for methods the game registered as host callbacks; anything else is dropped
// with a log line, since the host is a peer and must not reach arbitrary operations. A type
// declares its host callbacks in its Describe (`t.hostCallback(&ADSS::RVCallBack, "RVCallBack")`).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace plat::host {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Call(const std::string& method) = 0;
  virtual void Call(const std::string& method, const std::string& a, const std::string& b,
                    const std::string& c) = 0;
  virtual void Update(double /*dt*/) {}  // main thread, each frame
};

// Creates a backend by name ("none", "record", ...); nullptr for an unknown name.
std::unique_ptr<Backend> MakeBackend(std::string_view name);

// Calls go to the running engine's host system's backend; with none they are dropped.
void Call(const std::string& method);
void Call(const std::string& method, const std::string& a, const std::string& b,
          const std::string& c);

// The message entry. Safe from any thread. The queue is the process's own, not an engine's: the
// host's thread posts with no engine at hand, and a message waits for the next frame of whichever
// engine runs.
void Post(std::string objectName, std::string method, std::string value);
// A backend's own answer to a call (the desktop stand-in's). A replay of a recorded session runs
// the same backend, which answers again, so answers are not recorded.
void PostAnswer(std::string objectName, std::string method, std::string value);
// Some type declares a host callback of that name.
bool IsCallback(std::string_view method);

// Owns the engine's backend and delivers queued messages at the frame's first step.
class HostSystem : public EngineSystem {
 public:
  using Watch = std::function<void(const std::string& object, const std::string& method,
                                   const std::string& value)>;
  // No backend: calls are dropped.
  explicit HostSystem(std::unique_ptr<Backend> backend = nullptr);
  ~HostSystem() override;
  Backend* backend() { return backend_.get(); }
  void SetBackend(std::unique_ptr<Backend> backend) { backend_ = std::move(backend); }

  void Call(const std::string& method);
  void Call(const std::string& method, const std::string& a, const std::string& b,
            const std::string& c);
  // Sees each message from the host, not a backend's own answer, as it is delivered (a session
  // recording); empty to stop.
  void WatchDeliveries(Watch watch) { watch_ = std::move(watch); }

  void BeginFrame() override;

 private:
  void Deliver(const std::string& objectName, const std::string& methodName,
               const std::string& value);
  std::unique_ptr<Backend> backend_;
  Watch watch_;
};

}  // namespace plat::host
