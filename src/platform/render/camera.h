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
// The game's screen: what cameras, canvases and scalers lay out against.
int Width();
int Height();
void SetSize(int width, int height);  // a test's screen; the window becomes the same size
// Pixels from the bottom-left corner of the window.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};
// A window taller than wide shows the game letterboxed in a centred 16:9 landscape area (the
// game is landscape only); any other window is the game's screen whole.
Area LetterboxIn(int windowWidth, int windowHeight);
void SetWindowSize(int width, int height);
// Where the game's screen sits in the window (the whole window unless letterboxed).
Area InWindow();
int WindowWidth();
int WindowHeight();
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
