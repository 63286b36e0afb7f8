// The desktop window: SDL2 with an OpenGL ES 3.0 context (the same shaders run on Android) that
// GlRenderer draws into, and the input bindings (keyboard and mouse as "KeyboardMouse", a gamepad
// as "Gamepad", pointer clicks on the UI).
#pragma once

#include <memory>
#include <string>

namespace plat::window {

class Window {
 public:
  // False with the reason when there is no display to open a window on (no X11 or Wayland
  // display; SDL would fall back to drawing off screen, unseen).
  static bool DisplayAvailable(std::string& why);
  // A resizable window of that size, or the whole screen; nullptr with an error when no window
  // or GL context can be had.
  static std::unique_ptr<Window> Open(int width, int height, bool fullscreen,
                                      const std::string& title, std::string& error);
  ~Window();

  // Handles pending window events (input, resizes, pointer); false once the window was closed.
  bool Pump();
  // Draws the current frame and shows it.
  void Draw();
  // Saves the last drawn frame as PNG.
  bool Screenshot(const std::string& path, std::string& error);
  // Resizes the window (a windowed automation run's `window W H`); the game lays out again.
  void Resize(int width, int height);

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::window
