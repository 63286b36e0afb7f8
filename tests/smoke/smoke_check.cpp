// Checks one picture of the windowed smoke run: it is not blank (luminance spread), it is not too
// dark (mean luminance above a floor, when one is given), and each named label of the scene shown
// has glyph pixels (pixels of the text's colour) inside the rectangle the engine's layout gives it
// at the picture's size.
//   smoke_check PICTURE [--mean-above LUMINANCE] [SCENE LABEL_PATH...]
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

bool CheckLabel(const Picture& p, const std::string& path) {
  plat::SceneObject* o = plat::engine().FindByPath(path);
  auto* text = o ? o->Get<plat::Text>() : nullptr;
  plat::ui::ScreenRect r;
  if (!text || !plat::ui::RectOnScreen(*o, r)) {
    std::fprintf(stderr, "%s: no text widget with a rectangle\n", path.c_str());
    return false;
  }
  int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
  int x1 = std::min(p.w, static_cast<int>(r.x + r.w)),
      y1 = std::min(p.h, static_cast<int>(r.y + r.h));
  long glyph = 0, area = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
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

}  // namespace

int main(int argc, char** argv) {
  int next = 2;
  double meanFloor = -1;
  if (argc >= 4 && std::string(argv[2]) == "--mean-above") {
    meanFloor = std::atof(argv[3]);
    next = 4;
  }
  if (argc < 2 || argc == next + 1) {
    std::fprintf(stderr,
                 "usage: smoke_check PICTURE [--mean-above LUMINANCE] [SCENE LABEL_PATH...]\n");
    return 2;
  }
  Picture p;
  int n = 0;
  p.px.reset(stbi_load(argv[1], &p.w, &p.h, &n, 4));
  if (!p.px) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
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
  if (!e.LoadSceneAtOnce(std::string_view(argv[next]))) {
    std::fprintf(stderr, "cannot load scene %s\n", argv[next]);
    return 1;
  }
  bool ok = true;
  for (int i = next + 1; i < argc; ++i) ok = CheckLabel(p, argv[i]) && ok;
  return ok ? 0 : 1;
}
