// Orthographic camera sized to a fixed number of world units, with the nine viewport points, and
// anchors that place an object at one of them once.
#pragma once

#include "platform/core/component.h"
#include "platform/core/instance_slot.h"
#include "platform/core/reflect.h"
#include "platform/render/camera.h"

// Chooses which side of the view UnitsSize fixes: Portrait the height, Landscape the width.
enum class ViewportConstraint { Landscape = 0, Portrait = 1 };

class CameraViewportHandler : public plat::Component {
 public:
  plat::Color wireColor{1, 1, 1, 1};
  float UnitsSize = 1;
  int constraint = static_cast<int>(ViewportConstraint::Portrait);
  // Anchors find the handler here; while the slot is empty they wait.
  static plat::InstanceSlot<CameraViewportHandler> Instance;
  plat::Ref<plat::Camera> camera;

  float Width() const { return _width; }
  float Height() const { return _height; }
  plat::Vec3 BottomLeft() const { return _bl; }
  plat::Vec3 BottomCenter() const { return _bc; }
  plat::Vec3 BottomRight() const { return _br; }
  plat::Vec3 MiddleLeft() const { return _ml; }
  plat::Vec3 MiddleCenter() const { return _mc; }
  plat::Vec3 MiddleRight() const { return _mr; }
  plat::Vec3 TopLeft() const { return _tl; }
  plat::Vec3 TopCenter() const { return _tc; }
  plat::Vec3 TopRight() const { return _tr; }

  void OnCreated() override;
  static void Describe(plat::TypeBuilder<CameraViewportHandler>& t);

 private:
  // Needs camera to be set first, and returns without touching the points when it is empty.
  void ComputeResolution();
  float _width = 0;
  float _height = 0;
  // Corners and midpoints of the view, all at z 0; they hold no usable place until OnCreated has
  // run.
  plat::Vec3 _bl, _bc, _br;
  plat::Vec3 _ml, _mc, _mr;
  plat::Vec3 _tl, _tc, _tr;
};

// AnchorObject holds these numbers in a plain int field, so renumbering would make an existing
// value pick another point.
enum class AnchorType {
  BottomLeft = 0,
  BottomCenter = 1,
  BottomRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  TopLeft = 6,
  TopCenter = 7,
  TopRight = 8
};

// Once it has placed its object it leaves it alone, so other code can move the object later
// without being overridden.
class AnchorObject : public plat::Component {
 public:
  int anchorType = static_cast<int>(AnchorType::BottomLeft);
  // Added to the chosen point along the world axes, even if the object is turned.
  plat::Vec3 anchorOffset;

  void OnFirstRun() override;
  static void Describe(plat::TypeBuilder<AnchorObject>& t);

 private:
  plat::Routine UpdateAnchorAsync();
  void UpdateAnchor();
  void SetAnchor(plat::Vec3 anchor);
  bool updateAnchorRoutine = false;  // true while UpdateAnchorAsync runs
};
