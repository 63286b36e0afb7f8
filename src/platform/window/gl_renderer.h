// The OpenGL ES 3.0 renderer behind the desktop window: lit meshes with lights and fog, sprites,
// and the UI canvases with their pictures and text. It needs the window's GL context to be current.
#pragma once

#include <memory>
#include <string>

namespace plat::window {

class GlRenderer {
 public:
  // nullptr with an error when the shaders do not build.
  static std::unique_ptr<GlRenderer> Create(std::string& error);
  ~GlRenderer();

  // Draws the scene and the UI into the back buffer.
  void DrawFrame();
  // Draws the frame again and saves it as PNG (the back buffer is undefined after a swap).
  bool Screenshot(const std::string& path, std::string& error);

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::window
