/*
 * Sizes an orthographic camera from UnitsSize and places objects at points of its view. On
 * creation the handler sets the camera's size, then derives the view's width, height and nine
 * points from it and from its own object's position. It shares them through the static Instance
 * slot; each anchor starts a routine that waits until the slot is filled, moves its object to one
 * point plus an offset, and ends. Neither side repeats its work, so a later change of aspect,
 * camera position or settings moves nothing.
 */
#include "screen/viewport.h"

#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/log/log.h"

plat::InstanceSlot<CameraViewportHandler> CameraViewportHandler::Instance;

namespace {
plat::AutoRegister<CameraViewportHandler> registerHandler("CameraViewportHandler");
plat::AutoRegister<AnchorObject> registerAnchor("AnchorObject");
}  // namespace

void CameraViewportHandler::OnCreated() {
  plat::Camera* cam = object().Get<plat::Camera>();
  // The handler needs a camera on its object; one is added as the requirement implies.
  if (!cam) cam = &object().Add<plat::Camera>();
  camera = cam;
  // An anchor polls this slot at the end of a frame, and the points are filled in within this same
  // call, before such a wait can resume.
  Instance.Take(*this);
  ComputeResolution();
}

void CameraViewportHandler::ComputeResolution() {
  plat::Camera* cam = camera.get();
  if (!cam) return;
  float aspect = cam->aspect();
  // orthoSize is half the view's height. With UnitsSize 10 and aspect 2, Portrait gives 5, a view
  // 20 wide and 10 high; any other constraint gives 2.5, a view 10 wide and 5 high.
  float size = constraint == static_cast<int>(ViewportConstraint::Portrait)
                   ? UnitsSize * 0.5f
                   : (1.0f / aspect) * UnitsSize * 0.5f;
  cam->orthoSize = size;
  _height = 2.0f * cam->orthoSize;
  _width = _height * aspect;
  plat::Vec3 p = object().position();
  // The points are laid out along the world axes at z 0, whatever the object's rotation or depth.
  float x = p.x, y = p.y, w = _width * 0.5f, h = _height * 0.5f;
  _bl = {x - w, y - h, 0};
  _bc = {x, y - h, 0};
  _br = {x + w, y - h, 0};
  _ml = {x - w, y, 0};
  _mc = {x, y, 0};
  _mr = {x + w, y, 0};
  _tl = {x - w, y + h, 0};
  _tc = {x, y + h, 0};
  _tr = {x + w, y + h, 0};
}

void CameraViewportHandler::Describe(plat::TypeBuilder<CameraViewportHandler>& t) {
  t.field(&CameraViewportHandler::wireColor, "wireColor");
  t.field(&CameraViewportHandler::UnitsSize, "UnitsSize");
  t.field(&CameraViewportHandler::constraint, "constraint");
  t.property("Width", [](const CameraViewportHandler& c) { return c.Width(); });
  t.property("Height", [](const CameraViewportHandler& c) { return c.Height(); });
  t.property("BottomLeft", [](const CameraViewportHandler& c) { return c.BottomLeft(); });
  t.property("BottomCenter", [](const CameraViewportHandler& c) { return c.BottomCenter(); });
  t.property("BottomRight", [](const CameraViewportHandler& c) { return c.BottomRight(); });
  t.property("MiddleLeft", [](const CameraViewportHandler& c) { return c.MiddleLeft(); });
  t.property("MiddleCenter", [](const CameraViewportHandler& c) { return c.MiddleCenter(); });
  t.property("MiddleRight", [](const CameraViewportHandler& c) { return c.MiddleRight(); });
  t.property("TopLeft", [](const CameraViewportHandler& c) { return c.TopLeft(); });
  t.property("TopCenter", [](const CameraViewportHandler& c) { return c.TopCenter(); });
  t.property("TopRight", [](const CameraViewportHandler& c) { return c.TopRight(); });
}

void AnchorObject::OnFirstRun() {
  StartRoutine(UpdateAnchorAsync());
}

plat::Routine AnchorObject::UpdateAnchorAsync() {
  updateAnchorRoutine = true;
  uint32_t cameraWaitCycles = 0;
  // The wait has no limit: without a handler the routine stays here and the object keeps its
  // place.
  while (!CameraViewportHandler::Instance) {
    ++cameraWaitCycles;
    co_await plat::EndOfFrame();
  }
  if (cameraWaitCycles > 0)
    plat::log::Info(
        "CameraAnchor found CameraFit instance after waiting " + std::to_string(cameraWaitCycles) +
        " frame(s). You might want to check that CameraFit has an earlie execution order.");
  UpdateAnchor();
  updateAnchorRoutine = false;
}

void AnchorObject::UpdateAnchor() {
  CameraViewportHandler* h = CameraViewportHandler::Instance.get();
  if (!h) return;
  switch (static_cast<AnchorType>(anchorType)) {
    case AnchorType::BottomLeft:
      SetAnchor(h->BottomLeft());
      break;
    case AnchorType::BottomCenter:
      SetAnchor(h->BottomCenter());
      break;
    case AnchorType::BottomRight:
      SetAnchor(h->BottomRight());
      break;
    case AnchorType::MiddleLeft:
      SetAnchor(h->MiddleLeft());
      break;
    case AnchorType::MiddleCenter:
      SetAnchor(h->MiddleCenter());
      break;
    case AnchorType::MiddleRight:
      SetAnchor(h->MiddleRight());
      break;
    case AnchorType::TopLeft:
      SetAnchor(h->TopLeft());
      break;
    case AnchorType::TopCenter:
      SetAnchor(h->TopCenter());
      break;
    case AnchorType::TopRight:
      SetAnchor(h->TopRight());
      break;
    default:
      break;  // any other value does nothing
  }
}

void AnchorObject::SetAnchor(plat::Vec3 anchor) {
  // Anchor points have z 0, so the offset's z becomes the object's z: point (-5, -5, 0) with
  // offset (1, 2, 3) gives (-4, -3, 3).
  plat::Vec3 target = anchor + anchorOffset;
  plat::Vec3 p = object().position();
  // An object already in place is not written to.
  if (p.x != target.x || p.y != target.y || p.z != target.z) object().SetPosition(target);
}

void AnchorObject::Describe(plat::TypeBuilder<AnchorObject>& t) {
  t.field(&AnchorObject::anchorType, "anchorType");
  t.field(&AnchorObject::anchorOffset, "anchorOffset");
  t.property("waiting", [](const AnchorObject& a) { return a.updateAnchorRoutine; });
}
