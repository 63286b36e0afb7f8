// The first-person player: walking and sprinting with a smoothed speed, jumping with a cool-down,
// falling, and looking (yaw on the body, pitch on the camera pivot). It reads the player object's
// InputView and ControlScheme and moves its CapsuleMover.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/input/player_input.h"
#include "platform/physics/physics.h"

class FirstPersonController : public plat::Component {
 public:
  float MoveSpeed = 4.0f;
  float SprintSpeed = 6.0f;
  float RotationSpeed = 1.0f;
  float SpeedChangeRate = 10.0f;
  float JumpHeight = 1.2f;
  float Gravity = -15.0f;
  float JumpTimeout = 0.1f;
  float FallTimeout = 0.15f;
  bool Grounded = true;
  float GroundedOffset = -0.14f;
  float GroundedRadius = 0.5f;
  plat::physics::LayerBits GroundLayers;
  plat::ObjectRef CameraTarget;
  float TopClamp = 90.0f;
  float BottomClamp = -90.0f;

  // Switches the whole player object (and everything on and below it) on or off.
  void SetCanMove(bool isCanMove);
  bool IsCurrentDeviceMouse() const;

  void OnFirstRun() override;
  void OnFrame() override;
  void OnAfterFrame() override;

  // The ground-check sphere's editor colour: green while grounded, red otherwise.
  plat::Color GroundCheckColor() const;

  static void Describe(plat::TypeBuilder<FirstPersonController>& t);

 private:
  void UpdateVerticalMotion();
  void UpdateGroundContact();
  void UpdateHorizontalMotion();
  void UpdateLook();

  float _cameraTargetPitch = 0;
  float _speed = 0;
  float _rotationVelocity = 0;
  float _verticalVelocity = 0;
  float _terminalVelocity = 53.0f;
  float _jumpTimeoutDelta = 0;
  float _fallTimeoutDelta = 0;
  // A jump fires once per ground contact: just after take-off the check sphere still reaches the
  // floor, and a held jump would fire again there.
  bool _jumpedOnThisContact = false;

  plat::Ref<plat::physics::CapsuleMover> _controller;
  plat::Ref<plat::input::InputView> _input;
  plat::Ref<plat::input::ControlScheme> _playerInput;
};
