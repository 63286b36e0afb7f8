// Where UI elements sit on the screen. Each rect is laid out against its parent's: anchors are
// fractions of the parent's rect (apart on an axis: the element stretches with it), the pivot is
// the point of the element that sits at the anchor point plus `placement`, and the object's scale
// and z rotation turn it about its pivot, children included. A canvas root scales its reference
// size to the screen and fills the safe area (setting "ui.safeArea"). Everything is computed on
// demand, so a new screen size or safe area applies at the next query.
#pragma once

#include <array>

#include "platform/core/math.h"
#include "platform/render/camera.h"

namespace plat {
class SceneObject;

namespace ui {

// A UI element's rectangle on the screen, in pixels from the bottom-left corner.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(float px, float py) const {
    return px >= x && px <= x + w && py >= y && py <= y + h;
  }
};

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  friend Affine operator*(const Affine& m, const Affine& n);  // n first, then m
  bool Invert(Affine& out) const;
};

struct LocalRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// One element laid out: its frame (origin at its pivot) and its rect in that frame, in canvas
// units; and its canvas's frame with the whole screen in it, for rects that ignore the safe area.
struct Placed {
  Affine toScreen;
  LocalRect rect;
  Affine canvasFrame;
  LocalRect screenInCanvas;

  // Bottom-left, bottom-right, top-right, top-left, in screen pixels.
  std::array<Vec2, 4> Corners() const;
  ScreenRect Bounds() const;
  bool Contains(float x, float y) const;
  // Screen pixels per canvas unit along the element's own axes.
  Vec2 PixelsPerUnit() const;
};

// False for an object without a UiRect.
bool Place(const SceneObject& object, Placed& out);
// The safe area in screen pixels: the screen less the "ui.safeArea" insets
// ("left,top,right,bottom").
screen::Area SafeArea();

}  // namespace ui
}  // namespace plat
