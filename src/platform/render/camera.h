// Cameras, the screen and sprite renderers: the state the renderer draws and that screen-adapting
// components read. Headless runs have a screen size too (setting "screen", e.g. "1280x720").
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace plat {

class Camera : public Component {
 public:
  bool orthographic = false;
  float fovDegrees = 60;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000;
  float orthoSize = 5;       // half the visible height in world units
  float aspectOverride = 0;  // > 0: fixed width / height; 0: follows the screen
  Color clearColor{0, 0, 0, 1};

  float aspect() const;
  static void Describe(TypeBuilder<Camera>& t);
};

// The first active camera on an object tagged "MainView"; nullptr when there is none.
Camera* MainView();

namespace screen {
int Width();
int Height();
void SetSize(int width, int height);  // the window's size, or a test's
}  // namespace screen

class SpriteVisual : public Component {
 public:
  Sprite sprite;
  Color color{1, 1, 1, 1};
  int sortingOrder = 0;

  // The sprite's size in world units at scale 1 (pixels / pixels per unit); zero without a sprite.
  Vec2 SpriteSize() const;
  static void Describe(TypeBuilder<SpriteVisual>& t);
};

}  // namespace plat
