// Cameras, the screen and sprite renderers: the state the renderer draws and that screen-adapting
// components read. Headless runs have a screen size too (setting "screen", e.g. "1280x720").
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace plat {

// Where the world is drawn from, and how: a camera's world pose and its projection settings.
struct ViewPose {
  Vec3 position;
  Quat rotation;
  bool orthographic = false;
  float fovDegrees = 60;
  float nearPlane = 0.3f;
  float farPlane = 1000;
  float orthoSize = 5;
  float aspectOverride = 0;
  Color clearColor{0, 0, 0, 1};

  float aspect() const;  // the override, else the screen's
  Vec3 forward() const { return rotation * Vec3{0, 0, 1}; }
};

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
  ViewPose Pose() const;  // as it is now
  void OnEnabled() override;
  // Switched off (object deactivated or component disabled): the camera the world was drawn
  // from keeps its pose of this moment as the view (CurrentView).
  void OnDisabled() override;
  static void Describe(TypeBuilder<Camera>& t);

 private:
  friend std::optional<ViewPose> CurrentView();
  ViewPose keptPose_;
  uint64_t keptAt_ = 0;    // order of the switch-off that kept keptPose_; 0: nothing kept
  uint64_t offFrame_ = 0;  // engine frame of the latest switch-off; 0: on, or never switched off
};

// The first active camera on an object tagged "MainView"; nullptr when there is none.
Camera* MainView();

// Of these cameras (engine order), the one the world is drawn from: the first on an object tagged
// "MainView", else the first; nullptr for none.
Camera* ChooseCamera(const std::vector<Camera*>& cameras);

// The view the renderer draws: the chosen one of the enabled cameras on active objects; with none,
// the pose and projection the last chosen camera had when it was switched off, as long as that
// camera exists (a catch switches the player off with its camera, and the player should still see
// what the camera was turned to). Empty when there is neither.
std::optional<ViewPose> CurrentView();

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
