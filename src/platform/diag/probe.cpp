/*
 * Writes labelled log lines as the engine calls its hooks, and offers operations that provoke
 * engine behaviour: waits, activation, destruction, scene loads. OnFirstRun starts the configured
 * wait and timer, the routines report when they resume, and Describe publishes the fields and
 * operations by name. Scripts that pin the log depend on the wording of these lines.
 */
#include "platform/diag/probe.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace plat::diag {

void Probe::Line(const std::string& what) const {
  log::Info(label + ": " + what);
}

void Probe::OnCreated() {
  Line("created");
}
void Probe::OnEnabled() {
  Line("enabled");
}
void Probe::OnDisabled() {
  Line("disabled");
}
void Probe::OnDestroyed() {
  Line("destroyed");
}
void Probe::OnTriggerEntered(SceneObject& other) {
  Line("trigger " + other.name());
}

void Probe::OnFirstRun() {
  Line("first run");
  if (activateTarget)
    if (SceneObject* t = target.get()) t->SetActiveFlag(true);
  // Zero still starts a wait; only a negative value, the default, turns it off.
  if (waitSeconds >= 0) StartWait(waitSeconds);
  if (invokeSeconds >= 0) {
    // A period of zero or less gives a single call.
    if (repeatSeconds > 0)
      CallRepeating("Ring", invokeSeconds, repeatSeconds);
    else
      CallLater("Ring", invokeSeconds);
  }
}

void Probe::OnFrame() {
  // The count rises before it is printed, so logFrames 2 gives frame 1 and frame 2, then silence.
  if (framesLogged_ < logFrames) Line("frame " + std::to_string(++framesLogged_));
}

void Probe::OnAfterFrame() {
  if (afterLogged_ < logFrames) Line("after frame " + std::to_string(++afterLogged_));
}

void Probe::Ring() {
  Line("ring at frame " + std::to_string(engine().frameCount()));
}

Routine Probe::Wait(float seconds) {
  // Read before the routine suspends: begun at frame 10 and resumed at frame 40, it logs a wait of
  // 30 frames.
  uint64_t start = engine().frameCount();
  Line("wait begins");
  co_await WaitSeconds(seconds);
  Line("waited " + std::to_string(engine().frameCount() - start) + " frames");
}

Routine Probe::WaitEnd() {
  co_await EndOfFrame();
  Line("end of frame");
}

Routine Probe::SelfStop() {
  co_await NextFrame();
  // The routine runs on past this call to its next co_await, so the line below is logged after the
  // flag is cleared. The last line appears only if the engine resumes a routine whose object is
  // inactive.
  object().SetActiveFlag(false);
  Line("stopped itself");
  co_await NextFrame();
  Line("ran on after stopping");
}

void Probe::StartSelfStop() {
  StartRoutine(SelfStop());
}

void Probe::StartWait(float seconds) {
  StartRoutine(Wait(seconds));
}
void Probe::StartEndOfFrameWait() {
  StartRoutine(WaitEnd());
}

void Probe::DestroyTarget() {
  // The reference may no longer resolve, in which case nothing happens.
  if (SceneObject* t = target.get()) engine().Destroy(*t);
}

void Probe::DestroySelf() {
  engine().Destroy(object());
}
void Probe::KeepAcrossLoads() {
  engine().MarkPersistent(object());
}
void Probe::LoadIndex(int index) {
  engine().RequestSceneLoad(index);
}
void Probe::LoadName(std::string name) {
  engine().RequestSceneLoad(name);
}
void Probe::SetTimeScale(float scale) {
  engine().SetTimeScale(scale);
}
void Probe::SpawnChild(std::string name) {
  engine().CreateObject(std::move(name), &object());
}

void Probe::Describe(TypeBuilder<Probe>& t) {
  t.field(&Probe::label, "label");
  t.field(&Probe::logFrames, "logFrames");
  t.field(&Probe::waitSeconds, "waitSeconds");
  t.field(&Probe::invokeSeconds, "invokeSeconds");
  t.field(&Probe::repeatSeconds, "repeatSeconds");
  t.field(&Probe::target, "target");
  t.field(&Probe::activateTarget, "activateTarget");
  // Computed from target at each read, not stored.
  t.property("hasTarget", [](const Probe& p) { return static_cast<bool>(p.target); });
  t.op(&Probe::Ring, "Ring");
  t.op(&Probe::StartWait, "StartWait");
  t.op(&Probe::StartEndOfFrameWait, "StartEndOfFrameWait");
  t.op(&Probe::StartSelfStop, "StartSelfStop");
  t.op(&Probe::DestroyTarget, "DestroyTarget");
  t.op(&Probe::DestroySelf, "DestroySelf");
  t.op(&Probe::KeepAcrossLoads, "KeepAcrossLoads");
  t.op(&Probe::LoadIndex, "LoadIndex");
  t.op(&Probe::LoadName, "LoadName");
  t.op(&Probe::SetTimeScale, "SetTimeScale");
  t.op(&Probe::SpawnChild, "SpawnChild");
}

namespace {
AutoRegister<Probe> registered("Probe");
}  // namespace

// Registration happens at start-up; kept for callers that ask for it explicitly.
void RegisterTypes() {
  TypeRegistry::Global().Register<Probe>("Probe");
}

}  // namespace plat::diag
