/*
 * Keeps the game's screen size and picks the view the world is drawn from. One static ScreenSize
 * answers the size queries; the first of them reads the setting, unless a size was set from code
 * earlier. CurrentView gathers the enabled cameras and lets ChooseCamera pick one. With none
 * enabled it returns the pose that OnDisabled kept in the camera switched off last.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/log/log.h"

namespace plat {
namespace {

struct ScreenSize {
  int width = 1280, height = 720;
  screen::Area inWindow{0, 0, 1280, 720};
  int windowWidth = 1280, windowHeight = 720;
  // True once the setting has been looked at or a size was set from code; from then on the setting
  // is not read.
  bool fromSettings = false;
};

// The screen takes the letterboxed size and the window its full size, so the two differ for a
// window taller than wide.
void Apply(ScreenSize& s, int windowWidth, int windowHeight) {
  screen::Area a = screen::LetterboxIn(windowWidth, windowHeight);
  s.windowWidth = windowWidth;
  s.windowHeight = windowHeight;
  s.inWindow = a;
  s.width = a.w;
  s.height = a.h;
}

ScreenSize& Size() {
  static ScreenSize s;
  return s;
}

// "screen" = "WIDTHxHEIGHT" overrides the default until the window (or a test) sets a size.
void ReadSetting() {
  ScreenSize& s = Size();
  if (s.fromSettings) return;
  // Set before parsing, so a malformed value is reported once and not at every size query.
  s.fromSettings = true;
  std::string v = settings::Get("screen");
  if (v.empty()) return;
  int w = 0, h = 0;
  char x = 0;
  if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') && w > 0 &&
      h > 0) {
    s.width = s.windowWidth = w;
    s.height = s.windowHeight = h;
    s.inWindow = {0, 0, w, h};
  } else {
    log::EngineError("setting screen=" + v + ": expected WIDTHxHEIGHT; keeping " +
                     std::to_string(s.width) + "x" + std::to_string(s.height));
  }
}

float AspectOf(float aspectOverride) {
  if (aspectOverride > 0) return aspectOverride;
  // Converted before dividing: 1280x720 gives about 1.78, where integer division would give 1.
  return static_cast<float>(screen::Width()) / static_cast<float>(screen::Height());
}

AutoRegister<Camera> registerCamera("Camera");
AutoRegister<SpriteVisual> registerSprite("SpriteVisual");

}  // namespace

namespace screen {
int Width() {
  ReadSetting();
  return Size().width;
}
int Height() {
  ReadSetting();
  return Size().height;
}
void SetSize(int width, int height) {
  ScreenSize& s = Size();
  // Keeps a later query from overwriting this size with the setting.
  s.fromSettings = true;
  if (width > 0) s.width = width;
  if (height > 0) s.height = height;
  s.windowWidth = s.width;
  s.windowHeight = s.height;
  s.inWindow = {0, 0, s.width, s.height};
}

Area LetterboxIn(int windowWidth, int windowHeight) {
  // At least one pixel each way, so a zero-sized window cannot yield an empty area.
  windowWidth = std::max(windowWidth, 1);
  windowHeight = std::max(windowHeight, 1);
  if (windowHeight <= windowWidth) return {0, 0, windowWidth, windowHeight};
  // A 1080x1920 window gives 607.5, rounded to 608, and the area starts at y = (1920 - 608) / 2 =
  // 656.
  int h = std::max(1, static_cast<int>(std::lround(windowWidth * 9.0 / 16.0)));
  return {0, (windowHeight - h) / 2, windowWidth, h};
}

void SetWindowSize(int width, int height) {
  ScreenSize& s = Size();
  s.fromSettings = true;
  if (width > 0 && height > 0) Apply(s, width, height);
}

Area InWindow() {
  ReadSetting();
  return Size().inWindow;
}
int WindowWidth() {
  ReadSetting();
  return Size().windowWidth;
}
int WindowHeight() {
  ReadSetting();
  return Size().windowHeight;
}
}  // namespace screen

float ViewPose::aspect() const {
  return AspectOf(aspectOverride);
}

float Camera::aspect() const {
  return AspectOf(aspectOverride);
}

ViewPose Camera::Pose() const {
  return ViewPose{object().position(), object().rotation(), orthographic,
                  fovDegrees,          nearPlane,           farPlane,
                  orthoSize,           aspectOverride,      clearColor};
}

void Camera::OnEnabled() {
  // A camera that is on again must not offer its old pose; its next switch-off may keep a new one.
  keptAt_ = 0;
  offFrame_ = 0;
}

void Camera::OnDisabled() {
  // Rank this camera as it was a moment ago: among those still on and those switched off in the
  // same frame (a tree switched off together tells its cameras one by one, and no frame was drawn
  // in between). One being destroyed keeps nothing, since its view goes with it.
  const uint64_t now = engine().frameCount();
  std::vector<Camera*> ranked;
  bool listed = false;
  for (Camera* c : engine().FindAll<Camera>(true)) {
    listed = listed || c == this;
    // If A outranks B and both go off in frame 100, with A told first, A's offFrame_ of 100 still
    // ranks it above B, so B keeps nothing.
    if (c == this || c->IsEnabledInTree() || c->offFrame_ == now) ranked.push_back(c);
  }
  // Noted before the early return, so cameras switched off later in this frame still count this
  // one.
  offFrame_ = now;
  if (!listed || ChooseCamera(ranked) != this) return;
  static uint64_t switchOffs = 0;
  keptPose_ = Pose();
  // One counter for all cameras makes their switch-offs comparable; it counts from 1, as 0 means
  // nothing kept.
  keptAt_ = ++switchOffs;
}

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.field(&Camera::orthographic, "orthographic");
  t.field(&Camera::fovDegrees, "fovDegrees");
  t.field(&Camera::nearPlane, "nearPlane");
  t.field(&Camera::farPlane, "farPlane");
  t.field(&Camera::orthoSize, "orthoSize");
  t.field(&Camera::aspectOverride, "aspectOverride");
  t.field(&Camera::clearColor, "clearColor");
  t.property("aspect", [](const Camera& c) { return c.aspect(); });
}

Camera* MainView() {
  for (Camera* c : engine().FindAll<Camera>())
    if (c->enabled() && c->object().HasTag("MainView")) return c;
  return nullptr;
}

// Does not check whether a camera is on, so callers filter first; among several tagged ones the
// order of the list decides.
Camera* ChooseCamera(const std::vector<Camera*>& cameras) {
  for (Camera* c : cameras)
    if (c->object().HasTag("MainView")) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

std::optional<ViewPose> CurrentView() {
  std::vector<Camera*> on;
  for (Camera* c : engine().FindAll<Camera>())
    if (c->enabled()) on.push_back(c);
  if (Camera* chosen = ChooseCamera(on)) return chosen->Pose();
  // Kept views live in their cameras, so a scene that unloads takes its views with it.
  const Camera* latest = nullptr;
  // A keptAt_ of 0 never beats the starting 0, so cameras without a kept view are passed over; of
  // 2 and 5, the 5 wins.
  for (const Camera* c : engine().FindAll<Camera>(true))
    if (c->keptAt_ > (latest ? latest->keptAt_ : 0)) latest = c;
  if (!latest) return std::nullopt;
  return latest->keptPose_;
}

Vec2 SpriteVisual::SpriteSize() const {
  // Also guards the division below; 64 pixels at 32 per unit make 2 world units.
  if (!sprite || sprite->pixelsPerUnit <= 0) return {};
  return {sprite->width / sprite->pixelsPerUnit, sprite->height / sprite->pixelsPerUnit};
}

void SpriteVisual::Describe(TypeBuilder<SpriteVisual>& t) {
  t.field(&SpriteVisual::sprite, "sprite");
  t.field(&SpriteVisual::color, "color");
  t.field(&SpriteVisual::sortingOrder, "sortingOrder");
  t.property("spriteSize", [](const SpriteVisual& s) { return s.SpriteSize(); });
}

}  // namespace plat
