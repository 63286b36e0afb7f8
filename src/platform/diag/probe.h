// A diagnostic component for fixture scenes: it writes a log line for each lifecycle hook and for
// its timers, so scenario scripts can pin the engine's order ("p: created", "p: first run", ...).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace plat::diag {

class Probe : public Component {
 public:
  std::string label = "probe";
  int logFrames = 1;         // how many every-frame calls are logged
  float waitSeconds = -1;    // >= 0: a routine started at first run waits this long
  float invokeSeconds = -1;  // >= 0: Ring is invoked after this long
  float repeatSeconds = -1;  // > 0: Ring repeats at this period (after invokeSeconds)
  ObjectRef target;
  bool activateTarget = false;  // at first run, activate target (something appears mid-frame)

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstRun() override;
  void OnFrame() override;
  void OnAfterFrame() override;
  void OnDestroyed() override;
  void OnTriggerEntered(SceneObject& other) override;

  void Ring();
  void StartWait(float seconds);
  void StartEndOfFrameWait();
  void StartSelfStop();  // a routine that deactivates its own object in its second step
  void DestroyTarget();
  void DestroySelf();
  void KeepAcrossLoads();
  void LoadIndex(int index);
  void LoadName(std::string name);
  void SetTimeScale(float scale);
  void SpawnChild(std::string name);
  static void Describe(TypeBuilder<Probe>& t);

 private:
  Routine Wait(float seconds);
  Routine WaitEnd();
  Routine SelfStop();
  void Line(const std::string& what) const;
  int framesLogged_ = 0;
  int afterLogged_ = 0;
};

void RegisterTypes();

}  // namespace plat::diag
