/*
 * Carries calls from the game out to a backend and messages from the host back to scene objects.
 * Outgoing calls go through the running HostSystem, which swallows whatever the backend throws.
 * Incoming messages from any thread collect in one mutex-guarded queue; BeginFrame empties it and
 * passes each message to Deliver, which finds the target object by name and the callback through
 * the type information of its components.
 */
#include "platform/host/host.h"

#include "platform/core/journal.h"
#include "platform/host/backends.h"
#include "platform/log/log.h"

namespace plat::host {
namespace {

struct Message {
  std::string object, method, value;
  bool answer = false;  // posted by the backend itself
};

std::mutex gQueueMutex;
std::vector<Message> gQueue;

class NoneBackend : public Backend {
 public:
  void Call(const std::string&) override {}
  void Call(const std::string&, const std::string&, const std::string&,
            const std::string&) override {}
};

class RecordBackend : public Backend {
 public:
  void Call(const std::string& method) override { journal::Record("host", method); }
  void Call(const std::string& method, const std::string& a, const std::string& b,
            const std::string& c) override {
    // The unit separator joins the four parts, and empty arguments keep theirs, so method "m" with
    // "a", "" and "c" is recorded as m, a, an empty part and c.
    journal::Record("host", method + "\x1f" + a + "\x1f" + b + "\x1f" + c);
  }
};

// Walks each root's tree depth first, parents before children, with an explicit stack. With
// duplicate names the first one met wins.
SceneObject* FindActiveByName(std::string_view name) {
  for (SceneObject* root : engine().Roots()) {
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      // Skipping here also skips the whole subtree, because the children are never pushed.
      if (!o->activeInTree() || o->DestroyPending()) continue;
      if (o->name() == name) return o;
      auto kids = o->Children();
      // Pushed in reverse so the first child is popped first: for children A and B, all of A's
      // subtree is searched before B.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Backend> MakeBackend(std::string_view name) {
  if (name == "none") return std::make_unique<NoneBackend>();
  if (name == "record") return std::make_unique<RecordBackend>();
  if (name == "dev") return MakeDevBackend();
  if (name == "jni") return MakeJniBackend();
  return nullptr;
}

void Call(const std::string& method) {
  if (HostSystem* host = SystemIfRunning<HostSystem>()) host->Call(method);
}

void Call(const std::string& method, const std::string& a, const std::string& b,
          const std::string& c) {
  if (HostSystem* host = SystemIfRunning<HostSystem>()) host->Call(method, a, b, c);
}

HostSystem::HostSystem(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
HostSystem::~HostSystem() = default;

void HostSystem::Call(const std::string& method) {
  if (!backend_) return;
  try {
    backend_->Call(method);
  } catch (...) {
    // A failed host call is dropped.
  }
}

void HostSystem::Call(const std::string& method, const std::string& a, const std::string& b,
                      const std::string& c) {
  if (!backend_) return;
  try {
    backend_->Call(method, a, b, c);
  } catch (...) {
  }
}

void Post(std::string objectName, std::string method, std::string value) {
  std::lock_guard lock(gQueueMutex);
  gQueue.push_back(Message{std::move(objectName), std::move(method), std::move(value)});
}

void PostAnswer(std::string objectName, std::string method, std::string value) {
  std::lock_guard lock(gQueueMutex);
  gQueue.push_back(Message{std::move(objectName), std::move(method), std::move(value), true});
}

bool IsCallback(std::string_view method) {
  return TypeRegistry::Global().IsHostCallback(method);
}

void HostSystem::BeginFrame() {
  // Runs before the queue is taken, so an answer the backend posts during Update is delivered in
  // this same frame.
  if (backend_) backend_->Update(engine().frameTime());
  std::vector<Message> messages;
  {
    std::lock_guard lock(gQueueMutex);
    // The swap keeps the lock short and releases it before any callback runs. A callback may
    // therefore Post without deadlocking; its message waits for the next frame.
    messages.swap(gQueue);
  }
  for (const Message& m : messages) {
    // Called before Deliver, so the watcher also sees messages that Deliver then drops.
    if (watch_ && !m.answer) watch_(m.object, m.method, m.value);
    Deliver(m.object, m.method, m.value);
  }
}

void HostSystem::Deliver(const std::string& objectName, const std::string& methodName,
                         const std::string& value) {
  // The names come from the host: printed escaped, a NUL or a line break cannot cut the line.
  const std::string object = log::Escaped(objectName), method = log::Escaped(methodName);
  if (!IsCallback(methodName)) {
    log::EngineError("host message dropped: " + method + " is not a host callback");
    return;
  }
  SceneObject* target = FindActiveByName(objectName);
  if (!target) {
    log::EngineError("host message dropped: no active object named \"" + object + "\" for " +
                     method);
    return;
  }
  bool delivered = false;
  // Ids are copied first because a callback may add or destroy components, which could invalidate
  // a walk over components(). An id that no longer resolves is skipped.
  std::vector<ComponentId> ids;
  for (const auto& c : target->components()) ids.push_back(c->id());
  for (ComponentId id : ids) {
    Component* c = engine().Resolve(id);
    if (!c) continue;
    // The one-argument form is preferred, and the form without arguments is tried only when it is
    // missing. The loop goes on after a match, so several components can receive one message.
    const OpInfo* op = c->type().FindHostCallback(methodName, 1);
    Value arg(value);
    if (op) {
      CallResult r = op->call(c->type().self(c), std::span<const Value>(&arg, 1));
      if (!r.ok) log::EngineError("host message " + method + ": " + r.error);
      // A callback that fails still counts as delivered: its own error is logged, not the dropped
      // line below.
      delivered = true;
    } else if ((op = c->type().FindHostCallback(methodName, 0))) {
      CallResult r = op->call(c->type().self(c), {});
      if (!r.ok) log::EngineError("host message " + method + ": " + r.error);
      delivered = true;
    }
  }
  if (!delivered) log::EngineError("host message dropped: \"" + object + "\" has no " + method);
}

}  // namespace plat::host
