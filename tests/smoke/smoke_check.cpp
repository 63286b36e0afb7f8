// Checks one picture of the windowed smoke run: it is not blank (luminance spread), it is not too
// dark (mean luminance above a floor, when one is given), and each named label of the scene shown
// has glyph pixels (pixels of the text's colour) inside the rectangle the engine's layout gives it
// at the picture's size. With --differs, the region of the element at REGION_PATH (as the scene
// file places it) must differ between PICTURE and OTHER (a picture in the same folder, unless a
// path): something there moved between the two frames.
//   smoke_check PICTURE [--mean-above LUMINANCE] [SCENE LABEL_PATH...]
//   smoke_check PICTURE --differs OTHER SCENE REGION_PATH
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/ui/widgets.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
  const unsigned char* at(int x, int yFromBottom) const {
    return px.get() + (static_cast<size_t>(h - 1 - yFromBottom) * w + x) * 4;
  }
};

struct Luminance {
  double mean = 0, spread = 0;  // 0..255
};

Luminance Measure(const Picture& p) {
  double sum = 0, sq = 0;
  size_t n = static_cast<size_t>(p.w) * p.h;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* c = p.px.get() + i * 4;
    double l = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    sum += l;
    sq += l * l;
  }
  double mean = sum / static_cast<double>(n);
  return {mean, std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean))};
}

// The pixels of a screen rectangle that lie inside the picture.
struct PixelBox {
  int x0, y0, x1, y1;
};
PixelBox Inside(const Picture& p, const plat::ui::ScreenRect& r) {
  return {std::max(0, static_cast<int>(r.x)), std::max(0, static_cast<int>(r.y)),
          std::min(p.w, static_cast<int>(r.x + r.w)), std::min(p.h, static_cast<int>(r.y + r.h))};
}

bool CheckLabel(const Picture& p, const std::string& path) {
  plat::SceneObject* o = plat::engine().FindByPath(path);
  auto* text = o ? o->Get<plat::Text>() : nullptr;
  plat::ui::ScreenRect r;
  if (!text || !plat::ui::RectOnScreen(*o, r)) {
    std::fprintf(stderr, "%s: no text widget with a rectangle\n", path.c_str());
    return false;
  }
  const PixelBox box = Inside(p, r);
  long glyph = 0, area = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const unsigned char* c = p.at(x, y);
      double d = std::hypot(c[0] - text->color.r * 255, c[1] - text->color.g * 255,
                            c[2] - text->color.b * 255);
      glyph += d < 60;
      ++area;
    }
  double share = area ? static_cast<double>(glyph) / static_cast<double>(area) : 0;
  std::printf("%s \"%s\": %ld glyph pixels of %ld (%.1f %%) in [%g %g %g %g]\n", path.c_str(),
              text->text.c_str(), glyph, area, share * 100, r.x, r.y, r.w, r.h);
  // Strokes cover a few per cent of a label's box; a filled or empty box is a failure.
  return glyph >= 30 && share >= 0.005 && share <= 0.6;
}

bool Read(const std::string& path, Picture& p) {
  int n = 0;
  p.px.reset(stbi_load(path.c_str(), &p.w, &p.h, &n, 4));
  if (!p.px) std::fprintf(stderr, "%s: cannot read\n", path.c_str());
  return static_cast<bool>(p.px);
}

// The share of the region's pixels that changed visibly between the two pictures.
bool CheckDiffers(const Picture& a, const std::string& otherPath, const std::string& path) {
  Picture b;
  if (!Read(otherPath, b)) return false;
  plat::SceneObject* o = plat::engine().FindByPath(path);
  plat::ui::ScreenRect r;
  if (!o || !plat::ui::RectOnScreen(*o, r) || a.w != b.w || a.h != b.h) {
    std::fprintf(stderr, "%s: no rectangle, or pictures of different sizes\n", path.c_str());
    return false;
  }
  const PixelBox box = Inside(a, r);
  long changed = 0, area = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x, ++area) {
      const unsigned char *p = a.at(x, y), *q = b.at(x, y);
      changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 48;
    }
  double share = area ? static_cast<double>(changed) / static_cast<double>(area) : 0;
  std::printf("%s: %ld of %ld pixels changed (%.1f %%)\n", path.c_str(), changed, area,
              share * 100);
  return share >= 0.05;
}

std::string Beside(const std::string& picture, const std::string& other) {
  if (other.find('/') != std::string::npos) return other;
  size_t slash = picture.rfind('/');
  return slash == std::string::npos ? other : picture.substr(0, slash + 1) + other;
}

}  // namespace

int main(int argc, char** argv) {
  int next = 2;
  double meanFloor = -1;
  if (argc >= 4 && std::string(argv[2]) == "--mean-above") {
    meanFloor = std::atof(argv[3]);
    next = 4;
  }
  bool differs = argc > next && std::string(argv[next]) == "--differs";
  if (argc < 2 || argc == next + 1 || (differs && argc != next + 4)) {
    std::fprintf(stderr,
                 "usage: smoke_check PICTURE [--mean-above LUMINANCE] [SCENE LABEL_PATH...]\n"
                 "       smoke_check PICTURE --differs OTHER SCENE REGION_PATH\n");
    return 2;
  }
  Picture p;
  if (!Read(argv[1], p)) return 1;
  Luminance l = Measure(p);
  std::printf("%s: %dx%d, luminance mean %.1f, spread %.1f\n", argv[1], p.w, p.h, l.mean, l.spread);
  if (l.spread < 4) {
    std::fprintf(stderr, "%s: blank picture\n", argv[1]);
    return 1;
  }
  if (l.mean <= meanFloor) {
    std::fprintf(stderr, "%s: too dark (mean luminance %.1f, floor %.1f)\n", argv[1], l.mean,
                 meanFloor);
    return 1;
  }
  if (argc == next) return 0;
  plat::log::SetEnabled(false);
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  plat::Engine e;
  plat::screen::SetSize(p.w, p.h);
  plat::BuildList build;
  std::string error;
  if (!plat::BuildList::Load(std::string(TOYHUNT_ASSET_DIR) + "/build.json", build, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  e.SetBuildList(std::move(build));
  const char* scene = argv[differs ? next + 2 : next];
  if (!e.LoadSceneAtOnce(std::string_view(scene))) {
    std::fprintf(stderr, "cannot load scene %s\n", scene);
    return 1;
  }
  if (differs) return CheckDiffers(p, Beside(argv[1], argv[next + 1]), argv[next + 3]) ? 0 : 1;
  bool ok = true;
  for (int i = next + 1; i < argc; ++i) ok = CheckLabel(p, argv[i]) && ok;
  return ok ? 0 : 1;
}
