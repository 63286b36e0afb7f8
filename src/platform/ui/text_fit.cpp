/*
 * Finds a Chinese-capable sans-serif font through fontconfig, then measures, fits and renders
 * texts with it through SDL_ttf. One process-wide Fonts object starts both libraries on first use
 * and keeps one open font per pixel size; Measure, Fit and Render get their fonts from it. Fit
 * tries sizes downwards with Measure and falls back to Cut, which drops and shortens lines. Its
 * answers are kept in a cache, so asking again for the same text and box costs one lookup.
 */
#include "platform/ui/text_fit.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/log/log.h"

namespace plat::text {
namespace {

std::string FindCjkFont() {
  std::string path;
  if (!FcInit()) return path;
  // The two substitutions below must run before FcFontMatch: they add the configured rules and the
  // defaults that matching relies on.
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    // The string belongs to the match, so it is copied into path before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return path;
}

struct Fonts {
  bool started = false, ok = false;
  std::string path;
  std::map<int, TTF_Font*> bySize;

  // Fonts live to the end of the process; closed at exit so leak checks see a clean end.
  ~Fonts() {
    for (auto& [px, f] : bySize)
      if (f) TTF_CloseFont(f);
    if (started && TTF_WasInit()) TTF_Quit();
    if (started) FcFini();
  }
  bool Start() {
    if (started) return ok;
    // Set before the first attempt, so a failure is remembered too: later calls return false
    // without trying or logging again.
    started = true;
    // SDL_ttf needs no video: measuring works in headless runs. Our own reference to the library
    // keeps it up whoever else starts and quits it.
    if (TTF_Init() != 0) {
      log::EngineError(std::string("text disabled: ") + TTF_GetError());
      return false;
    }
    path = FindCjkFont();
    if (path.empty()) {
      log::EngineError("no CJK font found with fontconfig; text is not drawn or measured");
      return false;
    }
    return ok = true;
  }
  TTF_Font* At(int px) {
    if (!Start()) return nullptr;
    px = std::clamp(px, 1, 512);
    auto it = bySize.find(px);
    if (it != bySize.end()) return it->second;
    // A size that fails to open is stored as null and not tried again, which is why the destructor
    // tests each font.
    return bySize[px] = TTF_OpenFont(path.c_str(), px);
  }
};

Fonts& TheFonts() {
  static Fonts f;
  return f;
}

// Gives at least one line: an empty text is one empty line, and "a\n" is "a" followed by an empty
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\n')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
  return s;
}

int LineWidth(TTF_Font* font, const std::string& line) {
  int w = 0, h = 0;
  if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Needs at least one line. With a font height of 20 and a line skip of 24, three lines take 20 + 2
// * 24 = 68 pixels.
int TextHeight(TTF_Font* font, size_t lines) {
  return TTF_FontHeight(font) + TTF_FontLineSkip(font) * static_cast<int>(lines - 1);
}

// Drops whole UTF-8 characters from the end until the line with "…" fits.
std::string Shorten(TTF_Font* font, std::string line, float width) {
  static const std::string kEllipsis = "\xE2\x80\xA6";
  while (!line.empty() && LineWidth(font, line + kEllipsis) > width + 0.5f) {
    // Steps back over UTF-8 continuation bytes to a character's first byte. For "né" (6E C3 A9)
    // cut goes from 2 to 1, leaving "n" and not half a character.
    size_t cut = line.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.erase(cut);
  }
  return line + kEllipsis;
}

// Keeps the first line even when it alone is too tall. Once lines are dropped, the last one kept
// gets an ellipsis even if it fits, to show that text is missing.
Fitted Cut(TTF_Font* font, const std::string& text, int px, float width, float height) {
  std::vector<std::string> lines = Lines(text);
  size_t keep = lines.size();
  while (keep > 1 && TextHeight(font, keep) > height + 0.5f) --keep;
  bool dropped = keep < lines.size();
  lines.resize(keep);
  for (size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size();
    if (LineWidth(font, lines[i]) > width + 0.5f || (last && dropped))
      lines[i] = Shorten(font, lines[i], width);
  }
  return {px, Join(lines), true, true};
}

}  // namespace

bool Available() {
  return TheFonts().Start();
}

bool Measure(const std::string& text, int px, int& width, int& height) {
  TTF_Font* font = TheFonts().At(px);
  if (!font) return false;
  std::vector<std::string> lines = Lines(text);
  width = 0;
  for (const std::string& l : lines) width = std::max(width, LineWidth(font, l));
  height = TextHeight(font, lines.size());
  return true;
}

Fitted Fit(const std::string& text, int maxPx, int minPx, float width, float height) {
  minPx = std::max(1, std::min(minPx, maxPx));
  struct Key {
    std::string text;
    int maxPx, minPx, w, h;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<std::string>()(k.text) ^ (static_cast<size_t>(k.maxPx) << 1) ^
             (static_cast<size_t>(k.minPx) << 11) ^ (static_cast<size_t>(k.w) << 21) ^
             (static_cast<size_t>(k.h) << 41);
    }
  };
  static std::unordered_map<Key, Fitted, KeyHash> cache;
  // The box is keyed in whole quarter pixels: widths 100.3 and 100.4 both give 401 and share one
  // entry.
  Key key{text, maxPx, minPx, static_cast<int>(width * 4), static_cast<int>(height * 4)};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // Emptying the whole cache bounds its memory; results are returned by value, so callers lose
  // nothing.
  if (cache.size() > 4096) cache.clear();
  Fitted out{maxPx, text, false, false};
  // Going down from maxPx makes the first size that fits the largest one.
  for (int px = maxPx; px >= minPx && !text.empty(); --px) {
    int w, h;
    if (!Measure(text, px, w, h)) return out;  // unmeasured: drawn as set
    if (w <= width + 0.5f && h <= height + 0.5f) {
      out = {px, text, false, true};
      return cache[key] = out;
    }
  }
  if (!text.empty()) out = Cut(TheFonts().At(minPx), text, minPx, width, height);
  return cache[key] = out;
}

bool Render(const std::string& text, int px, std::vector<unsigned char>& rgba, int& width,
            int& height) {
  TTF_Font* font = TheFonts().At(px);
  if (!font || text.empty()) return false;
  SDL_Surface* s =
      TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  if (!s) return false;
  // ABGR8888 is a packed format: on a little-endian machine its bytes lie in memory as R, G, B, A.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!conv) return false;
  width = conv->w;
  height = conv->h;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  // Copied row by row because the surface's pitch may be wider than its pixels, while the output
  // rows are tightly packed.
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * width * 4],
                static_cast<unsigned char*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                static_cast<size_t>(width) * 4);
  SDL_FreeSurface(conv);
  return true;
}

}  // namespace plat::text
