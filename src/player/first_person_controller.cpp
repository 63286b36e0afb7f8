#include "player/first_person_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace {

constexpr float kLookThreshold = 0.01f;  // squared length of the look input
constexpr float kSpeedOffset = 0.1f;     // within this of the target the speed snaps to it
constexpr float kZeroTolerance = 9.99999944e-11f;  // squared length below which a 2D vector is zero
constexpr float kNormalizeEpsilon = 1e-5f;         // no longer than this normalises to zero

bool IsZero(plat::Vec2 v) {
  return v.x * v.x + v.y * v.y < kZeroTolerance;
}

plat::Vec3 Normalize(plat::Vec3 v) {
  float len = v.Length();
  return len > kNormalizeEpsilon ? v / len : plat::Vec3{};
}

// No wrap before the clamp: a large look in one frame would wrap past a limit and flip the view.
float ClampAngle(float angle, float lo, float hi) {
  // Bottom first, then top: a scene may set the limits crossed, which std::clamp does not allow.
  if (angle < lo) return lo;
  if (angle > hi) return hi;
  return angle;
}

}  // namespace

void FirstPersonController::SetCanMove(bool isCanMove) {
  object().SetActiveFlag(isCanMove);
}

bool FirstPersonController::IsCurrentDeviceMouse() const {
  auto* scheme = _playerInput.get();
  return scheme && scheme->currentControlScheme() == "KeyboardMouse";
}

plat::Color FirstPersonController::GroundCheckColor() const {
  return Grounded ? plat::Color{0, 1, 0, 0.35f} : plat::Color{1, 0, 0, 0.35f};
}

void FirstPersonController::OnFirstRun() {
  _controller = object().Get<plat::physics::CapsuleMover>();
  _input = object().Get<plat::input::InputView>();
  _playerInput = object().Get<plat::input::ControlScheme>();
  _jumpTimeoutDelta = JumpTimeout;
  _fallTimeoutDelta = FallTimeout;
}

void FirstPersonController::OnFrame() {
  // Without its capsule or input the player cannot be driven; the frame goes on without it.
  if (!_controller || !_input) return;
  UpdateVerticalMotion();
  UpdateGroundContact();
  UpdateHorizontalMotion();
}

void FirstPersonController::OnAfterFrame() {
  if (!_input) return;
  UpdateLook();
}

void FirstPersonController::UpdateVerticalMotion() {
  float dt = plat::engine().scaledFrameTime();
  if (Grounded) {
    _fallTimeoutDelta = FallTimeout;
    if (_verticalVelocity < 0.0f) _verticalVelocity = -2.0f;  // keeps the capsule pressed down
    if (_input->jump() && _jumpTimeoutDelta <= 0.0f && !_jumpedOnThisContact) {
      _verticalVelocity = std::sqrt(JumpHeight * -2.0f * Gravity);
      _jumpedOnThisContact = true;
    }
    if (_jumpTimeoutDelta >= 0.0f) _jumpTimeoutDelta -= dt;
  } else {
    _jumpTimeoutDelta = JumpTimeout;
    _jumpedOnThisContact = false;
    if (_fallTimeoutDelta >= 0.0f) _fallTimeoutDelta -= dt;
    _input->SetJump(false);  // a jump pressed in the air is dropped
  }
  // The bound is positive: it limits rising only, a fall has no limit.
  if (_verticalVelocity < _terminalVelocity) _verticalVelocity += Gravity * dt;
}

void FirstPersonController::UpdateGroundContact() {
  plat::Vec3 p = object().position();
  plat::Vec3 centre{p.x, p.y - GroundedOffset, p.z};
  Grounded = plat::physics::AnyInSphere(centre, GroundedRadius, GroundLayers);
}

void FirstPersonController::UpdateHorizontalMotion() {
  float dt = plat::engine().scaledFrameTime();
  plat::Vec2 move = _input->move();
  float targetSpeed = _input->sprint() ? SprintSpeed : MoveSpeed;
  if (IsZero(move)) targetSpeed = 0.0f;

  plat::Vec3 v = _controller->velocity;
  float currentHorizontalSpeed = plat::Vec3{v.x, 0.0f, v.z}.Length();
  float inputMagnitude = _input->analogMovement() ? move.Length() : 1.0f;

  // All in float, as the fields are: the thresholds and the rounding land where they should.
  if (currentHorizontalSpeed < targetSpeed - kSpeedOffset ||
      currentHorizontalSpeed > targetSpeed + kSpeedOffset) {
    float t = std::clamp(dt * SpeedChangeRate, 0.0f, 1.0f);
    _speed = currentHorizontalSpeed + (targetSpeed * inputMagnitude - currentHorizontalSpeed) * t;
    // Three decimals, exact halves to the even neighbour.
    _speed = std::nearbyint(_speed * 1000.0f) / 1000.0f;
  } else {
    _speed = targetSpeed;
  }

  plat::Vec3 direction;
  if (!IsZero(move)) direction = Normalize(object().right() * move.x + object().forward() * move.y);
  _controller->Move(direction * (_speed * dt) + plat::Vec3{0.0f, _verticalVelocity * dt, 0.0f});
}

void FirstPersonController::UpdateLook() {
  plat::Vec2 look = _input->look();
  if (look.x * look.x + look.y * look.y < kLookThreshold) return;
  float m = IsCurrentDeviceMouse() ? 1.0f : plat::engine().scaledFrameTime();
  _cameraTargetPitch += look.y * RotationSpeed * m;
  _rotationVelocity = look.x * RotationSpeed * m;
  _cameraTargetPitch = ClampAngle(_cameraTargetPitch, BottomClamp, TopClamp);
  plat::SceneObject* pivot = CameraTarget.get();
  if (!pivot) return;
  pivot->SetLocalRotation(plat::Quat::FromEuler({_cameraTargetPitch, 0.0f, 0.0f}));
  object().Rotate(plat::Vec3{0.0f, _rotationVelocity, 0.0f});
}

void FirstPersonController::Describe(plat::TypeBuilder<FirstPersonController>& t) {
  t.field(&FirstPersonController::MoveSpeed, "MoveSpeed");
  t.field(&FirstPersonController::SprintSpeed, "SprintSpeed");
  t.field(&FirstPersonController::RotationSpeed, "RotationSpeed");
  t.field(&FirstPersonController::SpeedChangeRate, "SpeedChangeRate");
  t.field(&FirstPersonController::JumpHeight, "JumpHeight");
  t.field(&FirstPersonController::Gravity, "Gravity");
  t.field(&FirstPersonController::JumpTimeout, "JumpTimeout");
  t.field(&FirstPersonController::FallTimeout, "FallTimeout");
  t.field(&FirstPersonController::Grounded, "Grounded");
  t.field(&FirstPersonController::GroundedOffset, "GroundedOffset");
  t.field(&FirstPersonController::GroundedRadius, "GroundedRadius");
  t.field(&FirstPersonController::GroundLayers, "GroundLayers");
  t.field(&FirstPersonController::CameraTarget, "CameraTarget");
  t.field(&FirstPersonController::TopClamp, "TopClamp");
  t.field(&FirstPersonController::BottomClamp, "BottomClamp");
  t.property("_cameraTargetPitch",
             [](const FirstPersonController& c) { return c._cameraTargetPitch; });
  t.property("_speed", [](const FirstPersonController& c) { return c._speed; });
  t.property("_rotationVelocity",
             [](const FirstPersonController& c) { return c._rotationVelocity; });
  t.property("_verticalVelocity",
             [](const FirstPersonController& c) { return c._verticalVelocity; });
  t.property("_terminalVelocity",
             [](const FirstPersonController& c) { return c._terminalVelocity; });
  t.property("_jumpTimeoutDelta",
             [](const FirstPersonController& c) { return c._jumpTimeoutDelta; });
  t.property("_fallTimeoutDelta",
             [](const FirstPersonController& c) { return c._fallTimeoutDelta; });
  t.property("IsCurrentDeviceMouse",
             [](const FirstPersonController& c) { return c.IsCurrentDeviceMouse(); });
  t.op(&FirstPersonController::SetCanMove, "SetCanMove");
}

static plat::AutoRegister<FirstPersonController> registered("FirstPersonController");
