/*
 * Runs the desktop window: SDL supplies the window, events and controller, and OpenGL ES 3.0 draws
 * the scene and then the interface over it. Opening sets up the context, shaders and font before
 * anything can be drawn; after that, pumping turns events into engine input and drawing presents a
 * frame. Meshes, pictures and rendered text are uploaded when first needed and kept in caches, so
 * drawing calls need the GL context to be current. The pixel size passed to screen::SetSize drives
 * the viewport, the interface layout and the flip from SDL's downward y to the engine's upward y.
 */
#include "platform/render/window.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <fontconfig/fontconfig.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/obj_model.h"
#include "platform/render/scene_render.h"
#include "platform/ui/pointers.h"
#include "platform/ui/widgets.h"

namespace plat::render {
namespace {

// ---- Matrices (column-major, as GL wants them)
// ---------------------------------------------------

struct Mat4 {
  // Starts as all zeros, not as the identity. Perspective relies on this, since its bottom right
  // element has to stay 0.
  std::array<float, 16> m{};
  static Mat4 Identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
  }
  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
  // The product applies `b` first and then `a`, so a point goes through the right-hand matrix
  // before the left-hand one.
  friend Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
        r.at(i, j) = s;
      }
    return r;
  }
};

// Scales, then rotates, then moves. The first three columns are the rotated axes, each with its
// scale already in it, and the fourth is the position.
Mat4 Compose(Vec3 pos, Quat rot, Vec3 scale) {
  Vec3 x = rot * Vec3{scale.x, 0, 0}, y = rot * Vec3{0, scale.y, 0}, z = rot * Vec3{0, 0, scale.z};
  Mat4 r = Mat4::Identity();
  r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
  r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
  r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
  r.at(0, 3) = pos.x, r.at(1, 3) = pos.y, r.at(2, 3) = pos.z;
  return r;
}

// View matrix of a camera looking along its +z (our forward), right-handed GL clip space.
Mat4 ViewOf(const SceneObject& cam) {
  Quat inv = cam.rotation().Inverse();
  Vec3 p = cam.position();
  Mat4 r = Mat4::Identity();
  Vec3 x = inv * Vec3{1, 0, 0}, y = inv * Vec3{0, 1, 0}, z = inv * Vec3{0, 0, 1};
  // Rows: the camera's axes; z flipped because GL looks down -z.
  Vec3 right = cam.right(), up = cam.up(), fwd = cam.forward();
  (void)x, (void)y, (void)z;
  // The last column is minus the camera position measured along each axis, so the camera itself
  // lands on the origin. The forward row is negated, which turns -Dot into +Dot in its last
  // element.
  r.at(0, 0) = right.x, r.at(0, 1) = right.y, r.at(0, 2) = right.z, r.at(0, 3) = -Dot(right, p);
  r.at(1, 0) = up.x, r.at(1, 1) = up.y, r.at(1, 2) = up.z, r.at(1, 3) = -Dot(up, p);
  r.at(2, 0) = -fwd.x, r.at(2, 1) = -fwd.y, r.at(2, 2) = -fwd.z, r.at(2, 3) = Dot(fwd, p);
  return r;
}

// The -1 in the bottom row puts the distance ahead of the camera into w, and the GPU divides by
// it. With n = 1 and f = 3, depth at the near plane is -1 / 1 = -1 and at the far plane 3 / 3 = 1.
// The planes must differ and the field of view must be above zero.
Mat4 Perspective(float fovDeg, float aspect, float n, float f) {
  float t = 1.0f / std::tan(fovDeg * kDegToRad * 0.5f);
  Mat4 r;
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  r.at(2, 2) = (f + n) / (n - f);
  r.at(2, 3) = 2 * f * n / (n - f);
  r.at(3, 2) = -1;
  return r;
}

// Takes half extents, so a point at halfW reaches the edge of clip space. Depth is linear here:
// with n = 1 and f = 3 the near plane maps to -1 and the far plane to 1, and w stays 1.
Mat4 Ortho(float halfW, float halfH, float n, float f) {
  Mat4 r = Mat4::Identity();
  r.at(0, 0) = 1 / halfW;
  r.at(1, 1) = 1 / halfH;
  r.at(2, 2) = -2 / (f - n);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

// ---- Shaders ------------------------------------------------------------------------------------

const char* kLitVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(uModel) * aNormal;
  vUv = aUv;
  gl_Position = uViewProj * w;
}
)";

// The light arrays hold 8 entries, the same limit DrawScene stops at. An emission of 1 replaces
// the light sum with white, which is how sprites are drawn unlit; fog still applies to them. From
// 0.5 emission on the tile pattern is dropped as well. The small push along the normal before
// floor() keeps a face lying exactly on a tile boundary, such as a floor at y = 0, from flickering
// between two cells.
const char* kLitFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform float uEmission;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz position, w range
uniform vec4 uLightColor[8];  // rgb colour x intensity, w: cos of the half cone (spots) or -2 (points)
uniform vec3 uLightDir[8];
uniform vec4 uFog;            // rgb colour, a density (0: none)
uniform sampler2D uTex;
uniform bool uUseTex;
out vec4 outColor;
// Colours are sRGB: light adds up in linear space and goes back to sRGB at the end, so the
// flashlight's fall-off stays visible instead of dropping to black after a few metres.
vec3 toLinear(vec3 c) { return c * c; }
vec3 toSrgb(vec3 c) { return sqrt(c); }
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = uColor;
  if (uUseTex) base *= texture(uTex, vUv);
  vec3 albedo = toLinear(base.rgb);
  if (!uUseTex && uEmission < 0.5) {
    // Untextured surfaces get worn one-metre tiles with dark seams, so floors and walls read as
    // surfaces in the flashlight rather than flat colour.
    vec3 cell = floor(vWorld + n * 0.01);
    float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    vec3 f = abs(fract(vWorld) - 0.5);
    float seam = smoothstep(0.47, 0.5, max(max(f.x * (1.0 - abs(n.x)), f.y * (1.0 - abs(n.y))),
                                          f.z * (1.0 - abs(n.z))));
    albedo *= (0.8 + 0.4 * h) * (1.0 - 0.5 * seam);
  }
  // Ambient is taken as linear already: a faint fill so rooms keep their shape in the dark.
  vec3 light = uAmbient;
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec3 toL = uLightPos[i].xyz - vWorld;
    float d = length(toL);
    vec3 l = toL / max(d, 1e-4);
    // Inverse-square with a smooth window that reaches zero at the range.
    float k = d / uLightPos[i].w;
    float window = clamp(1.0 - k * k * k * k, 0.0, 1.0);
    float att = window * window / (1.0 + 0.09 * d * d);
    float cone = 1.0;
    if (uLightColor[i].w > -1.5) {
      float c = dot(-l, normalize(uLightDir[i]));
      float edge = uLightColor[i].w;
      // A bright core, a soft rim and a little spill outside the cone.
      cone = smoothstep(edge - 0.05, edge + 0.12, c) * 0.94 + 0.06 * smoothstep(edge - 0.4, edge, c);
    }
    float wrap = max((dot(n, l) + 0.2) / 1.2, 0.0);
    light += uLightColor[i].rgb * wrap * att * cone;
  }
  vec3 rgb = toSrgb(albedo * mix(light, vec3(1.0), uEmission));
  if (uFog.a > 0.0) {
    float dist = length(uEye - vWorld);
    float f = exp(-pow(uFog.a * dist, 2.0));
    rgb = mix(uFog.rgb, rgb, clamp(f, 0.0, 1.0));
  }
  outColor = vec4(rgb, base.a);
}
)";

const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Text textures are white with the glyph shape in alpha, so multiplying by uColor tints them.
// Without a texture the quad is one flat colour.
const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform bool uUseTex;
out vec4 outColor;
void main() {
  vec4 c = uColor;
  if (uUseTex) c *= texture(uTex, vUv);
  outColor = c;
}
)";

// Returns the shader even when it did not compile; the failure shows as a non-empty `error`, and
// Link then fails on it.
GLuint Compile(GLenum kind, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint p = glCreateProgram();
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The shaders are only marked for deletion here, and GL keeps them as long as the program has
  // them attached.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  // A compile message already in `error` is kept, as it names the cause better than the link
  // failure that follows from it.
  if (!ok && error.empty()) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = log;
  }
  return ok ? p : 0;
}

// ---- Meshes
// ---------------------------------------------------------------------------------------

struct Vertex {
  // Eight packed floats, 32 bytes. The byte offsets 12 and 24 in Upload depend on this order, as
  // do the brace lists that fill vertices.
  float px, py, pz, nx, ny, nz, u, v;
};

// Holds GL names only, so a copy refers to the same buffers. The count is of indices, not
// triangles: 36 for the cube.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
};

// Takes the centre, two half edges and the normal. The corner at c - a - b gets texture coordinate
// (0, 0) and the one at c + a + b gets (1, 1), so `b` points towards the top of a picture.
// Appending to a list that already holds 4 vertices gives the indices 4, 5, 6, 4, 6, 7.
void AddQuad(std::vector<Vertex>& v, std::vector<uint32_t>& idx, Vec3 c, Vec3 a, Vec3 b, Vec3 n) {
  uint32_t base = static_cast<uint32_t>(v.size());
  Vec3 p[4] = {c - a - b, c + a - b, c + a + b, c - a + b};
  float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    v.push_back({p[i].x, p[i].y, p[i].z, n.x, n.y, n.z, uv[i][0], uv[i][1]});
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
}

// Appends to both lists, which Mesh passes in empty. Names it does not know end at the cube,
// including those of model files that could not be read.
void BuildMesh(const std::string& kind, std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  if (kind == "plane") {
    AddQuad(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0});
    return;
  }
  if (kind == "sphere" || kind == "capsule" || kind == "cylinder") {
    const int rings = 16, segs = 24;
    bool capsule = kind == "capsule", cylinder = kind == "cylinder";
    for (int r = 0; r <= rings; ++r) {
      float phi = 3.14159265f * static_cast<float>(r) / rings;
      // Includes s == segs, so the first column is repeated at the seam. It has the same positions
      // but u = 1 instead of 0; sharing them would squeeze the whole texture backwards into the
      // last segment. A sphere has 17 * 25 = 425 vertices.
      for (int s = 0; s <= segs; ++s) {
        float th = 2 * 3.14159265f * static_cast<float>(s) / segs;
        Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
        Vec3 p = n * 0.5f;
        // Pulls the two halves apart by one unit, so the poles move from 0.5 to 1 and from -0.5 to
        // -1. The faces between the halves stretch into the straight side.
        if (capsule) p.y += n.y > 0 ? 0.5f : -0.5f;
        if (cylinder) {
          p = {n.x * 0.5f / std::max(std::sin(phi), 1e-3f) * std::sin(phi), n.y > 0 ? 1.0f : -1.0f,
               n.z * 0.5f / std::max(std::sin(phi), 1e-3f) * std::sin(phi)};
          n = {n.x, 0, n.z};
          if (r == 0 || r == rings) n = {0, p.y, 0};
        }
        v.push_back({p.x, p.y, p.z, n.x, n.y, n.z, static_cast<float>(s) / segs,
                     static_cast<float>(r) / rings});
      }
    }
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segs; ++s) {
        // `a` is a vertex on this ring and `b` the one below it, a full ring of 25 vertices later.
        // For r = 1 and s = 2 they are 27 and 52, giving the triangles (27, 52, 28) and (28, 52,
        // 53).
        uint32_t a = static_cast<uint32_t>(r * (segs + 1) + s), b = a + segs + 1;
        for (uint32_t k : {a, b, a + 1, a + 1, b, b + 1}) idx.push_back(k);
      }
    return;
  }
  // Cube (also the fallback for an unknown name).
  Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Each face gets its own four vertices, because corners shared between faces could not hold
  // three different flat normals.
  for (int i = 0; i < 3; ++i)
    for (float sgn : {1.0f, -1.0f}) {
      Vec3 n = axes[i] * sgn;
      Vec3 a = axes[(i + 1) % 3] * 0.5f, b = axes[(i + 2) % 3] * 0.5f;
      // Keeps the cross product of a and b along the normal: y cross z is +x, and for the opposite
      // face z cross y is -x. The winding then follows the outward normal on all six faces.
      if (sgn < 0) std::swap(a, b);
      AddQuad(v, idx, n * 0.5f, a, b, n);
    }
}

// Requires a current GL context. The vertex array records the attribute layout and both buffers,
// so drawing later needs only the vertex array bound.
GpuMesh Upload(const std::vector<Vertex>& v, const std::vector<uint32_t>& idx) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &m.ebo);
  // The index buffer binding is part of the vertex array's state, so it must be made while that
  // array is bound and must not be undone before it is released.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
  // Released so that later index buffer or attribute calls do not alter this mesh.
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(idx.size());
  return m;
}

// Asks fontconfig for a sans-serif font for simplified Chinese. It answers with the closest match,
// which may be a font without those glyphs when none is installed. An empty path means that no
// font file was found.
std::string FindCjkFont() {
  std::string path;
  if (!FcInit()) return path;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  // Both substitutions have to be applied to the pattern before matching, or the user's font
  // settings and the defaults are not taken into account.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    // The string belongs to `match`, so it is copied into `path` before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return path;
}

// Scancodes name physical positions, so the mapping is the same on every keyboard layout. The
// letter and digit ranges are mapped by distance (C is A + 2), which requires input::Key to keep A
// to Z and Digit1 to Digit9 contiguous and in order. For other keys it returns false and leaves
// `out` unset.
bool KeyFromScancode(SDL_Scancode sc, input::Key& out) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    out = static_cast<input::Key>(static_cast<int>(input::Key::A) + (sc - SDL_SCANCODE_A));
    return true;
  }
  // SDL places 0 after 9, not before 1, so that digit is handled in the switch.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    out = static_cast<input::Key>(static_cast<int>(input::Key::Digit1) + (sc - SDL_SCANCODE_1));
    return true;
  }
  switch (sc) {
    case SDL_SCANCODE_0:
      out = input::Key::Digit0;
      return true;
    case SDL_SCANCODE_SPACE:
      out = input::Key::Space;
      return true;
    case SDL_SCANCODE_RETURN:
      out = input::Key::Enter;
      return true;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:  // Android's back key
      out = input::Key::Escape;
      return true;
    case SDL_SCANCODE_TAB:
      out = input::Key::Tab;
      return true;
    case SDL_SCANCODE_BACKSPACE:
      out = input::Key::Backspace;
      return true;
    case SDL_SCANCODE_LSHIFT:
      out = input::Key::LeftShift;
      return true;
    case SDL_SCANCODE_RSHIFT:
      out = input::Key::RightShift;
      return true;
    case SDL_SCANCODE_LCTRL:
      out = input::Key::LeftCtrl;
      return true;
    case SDL_SCANCODE_UP:
      out = input::Key::Up;
      return true;
    case SDL_SCANCODE_DOWN:
      out = input::Key::Down;
      return true;
    case SDL_SCANCODE_LEFT:
      out = input::Key::Left;
      return true;
    case SDL_SCANCODE_RIGHT:
      out = input::Key::Right;
      return true;
    default:
      return false;
  }
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  SDL_GameController* pad = nullptr;
  // The program `ui` shares its name with the namespace. Calls such as ui::HitTest still work
  // inside this struct, because a lookup before :: ignores variables.
  GLuint lit = 0, ui = 0;
  GLuint uiVao = 0, uiVbo = 0;
  // Keyed by the name in MeshVisual, plus "quad" for sprites. A std::map keeps its elements in
  // place, so references returned by Mesh survive later insertions.
  std::map<std::string, GpuMesh> meshes;
  // Keyed by full path; 0 marks a picture that could not be read.
  std::unordered_map<std::string, GLuint> textures;
  struct TextTexture {
    GLuint tex;
    int w, h;
  };
  // Keyed by size and text together, since each size is rendered separately.
  std::unordered_map<std::string, TextTexture> texts;
  std::map<int, TTF_Font*> fonts;
  std::string fontPath;
  // The object that last received Enter from the mouse, and so the one due the next Exit.
  ObjectRef hovered;
  bool looking = false;
  input::State bound;  // what the desktop bindings last wrote
  float lookX = 0, lookY = 0;

  // Order matters: textures go while the context still exists, fonts before TTF_Quit, the context
  // before its window, and SDL last. The null checks serve an Open that failed halfway, when some
  // of these were never created.
  ~Impl() {
    for (auto& [k, t] : texts) glDeleteTextures(1, &t.tex);
    for (auto& [k, t] : textures) glDeleteTextures(1, &t);
    for (auto& [k, f] : fonts) TTF_CloseFont(f);
    if (pad) SDL_GameControllerClose(pad);
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
  }

  // Loads or builds a mesh on first use and then answers from the cache. A model file that fails
  // is stored as a cube under its own name, so it is neither read nor reported again.
  const GpuMesh& Mesh(const std::string& kind) {
    auto it = meshes.find(kind);
    if (it != meshes.end()) return it->second;
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    // The length test guards the subtraction and also requires something before the ending.
    if (kind.size() > 4 && kind.compare(kind.size() - 4, 4, ".obj") == 0) {
      // A model file under the asset folder; a bad one is reported once and drawn as a cube.
      Model model;
      std::string error;
      std::ifstream file(AssetRoot() + "/" + kind);
      if (!file) {
        log::EngineError("model " + kind + ": cannot read the file; drawn as a cube");
      } else if (!ReadObj(file, model, error)) {
        log::EngineError("model " + kind + ": " + error + "; drawn as a cube");
      } else {
        for (const ModelVertex& m : model.vertices)
          v.push_back({m.px, m.py, m.pz, m.nx, m.ny, m.nz, m.u, m.v});
        idx = std::move(model.indices);
      }
    }
    // ReadObj succeeds only with at least one face, so empty indices mean a built-in shape or a
    // failed file.
    if (idx.empty()) BuildMesh(kind, v, idx);
    return meshes[kind] = Upload(v, idx);
  }

  // Returns 0 for an unreadable picture and caches that too, so the error is logged once rather
  // than every frame.
  GLuint Texture(const SpriteAsset& s) {
    auto it = textures.find(s.fullPath);
    if (it != textures.end()) return it->second;
    int w, h, n;
    // The last argument asks for four channels whatever the file holds; `n` receives the file's
    // own count and is not used.
    unsigned char* px = stbi_load(s.fullPath.c_str(), &w, &h, &n, 4);
    GLuint tex = 0;
    if (px) {
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      // Rows bottom-up for GL.
      std::vector<unsigned char> flipped(static_cast<size_t>(w) * h * 4);
      // In a picture three rows high, row 0 of the copy comes from row 2 of the file. This makes v
      // = 0 the bottom edge, as AddQuad and DrawUiQuad expect.
      for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * w * 4],
                    px + static_cast<size_t>(h - 1 - y) * w * 4, static_cast<size_t>(w) * 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
      // GL's default minifying filter expects mipmaps. None are uploaded, so without this the
      // texture would be incomplete and sample as black.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // Without clamping, linear filtering would mix the opposite edge into the border pixels.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      stbi_image_free(px);
    } else {
      log::EngineError("cannot read picture " + s.path);
    }
    textures[s.fullPath] = tex;
    return tex;
  }

  // A size that cannot be opened is cached as null and not tried again.
  TTF_Font* Font(int size) {
    auto it = fonts.find(size);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = fontPath.empty() ? nullptr : TTF_OpenFont(fontPath.c_str(), size);
    return fonts[size] = f;
  }

  // The returned pointer is good only until a later call empties the cache, so use it at once, as
  // DrawUi does. It is null when there is no font, the text is empty or rendering fails, and none
  // of these results is cached.
  const TextTexture* Text(const std::string& text, int size) {
    // The size comes first and is all digits, so the bar separates it clearly even when the text
    // has bars of its own.
    std::string key = std::to_string(size) + "|" + text;
    auto it = texts.find(key);
    if (it != texts.end()) return &it->second;
    // Text that changes often, such as a counter, would otherwise add textures without limit. The
    // whole cache is dropped, and what is still on screen is rendered again when next drawn.
    if (texts.size() > 512) {
      for (auto& [k, t] : texts) glDeleteTextures(1, &t.tex);
      texts.clear();
    }
    TTF_Font* font = Font(size);
    if (!font || text.empty()) return nullptr;
    // Rendered in white so that one texture serves any colour. A wrap width of 0 breaks lines only
    // at newlines.
    SDL_Surface* s =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!s) return nullptr;
    // On little-endian machines this format stores the bytes as R, G, B, A, which is what GL_RGBA
    // with unsigned bytes reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    // A surface row can be longer than its pixels, so the source steps by `pitch` while the packed
    // copy steps by width * 4.
    std::vector<unsigned char> flipped(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&flipped[static_cast<size_t>(y) * rgba->w * 4],
                  static_cast<unsigned char*>(rgba->pixels) +
                      static_cast<size_t>(rgba->h - 1 - y) * rgba->pitch,
                  static_cast<size_t>(rgba->w) * 4);
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    TextTexture t{tex, rgba->w, rgba->h};
    SDL_FreeSurface(rgba);
    return &(texts[key] = t);
  }

  // Draws two triangles from the bottom left corner (x, y). The ui program and uiVao must already
  // be bound, as DrawUi does; each vertex is four floats in the layout set in Open.
  void DrawUiQuad(float x, float y, float w, float h, Color c, GLuint tex) {
    float v[] = {x, y, 0, 0, x + w, y,     1, 0, x + w, y + h, 1, 1,
                 x, y, 0, 0, x + w, y + h, 1, 1, x,     y + h, 0, 1};
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_DYNAMIC_DRAW);
    glUniform4f(glGetUniformLocation(ui, "uColor"), c.r, c.g, c.b, c.a);
    glUniform1i(glGetUniformLocation(ui, "uUseTex"), tex != 0);
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }

  // Draws opaque meshes first and blended sprites after them, so the sprites can test against
  // finished depth. It sets the state it needs at the start, because DrawUi leaves depth testing
  // off and blending on.
  void DrawScene() {
    int w = screen::Width(), h = screen::Height();
    glViewport(0, 0, w, h);
    Camera* cam = MainView();
    // With no main view the first camera found is used. With no camera at all the frame is cleared
    // to black and nothing is drawn.
    if (!cam) {
      auto cams = engine().FindAll<Camera>();
      cam = cams.empty() ? nullptr : cams.front();
    }
    Color bg = cam ? cam->clearColor : Color{0, 0, 0, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;
    float aspect = cam->aspect();
    Mat4 proj = cam->orthographic
                    ? Ortho(cam->orthoSize * aspect, cam->orthoSize, cam->nearPlane, cam->farPlane)
                    : Perspective(cam->fovDegrees, aspect, cam->nearPlane, cam->farPlane);
    // The view is applied first, then the projection.
    Mat4 viewProj = proj * ViewOf(cam->object());
    glUseProgram(lit);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUniformMatrix4fv(glGetUniformLocation(lit, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
    Vec3 eye = cam->object().position();
    glUniform3f(glGetUniformLocation(lit, "uEye"), eye.x, eye.y, eye.z);
    SceneLighting* env = engine().FindFirst<SceneLighting>();
    Color amb = env ? env->ambient : Color{0.2f, 0.2f, 0.2f, 1};
    glUniform3f(glGetUniformLocation(lit, "uAmbient"), amb.r, amb.g, amb.b);
    // Fog off is sent as density 0, which the shader takes as no fog.
    if (env && env->fog)
      glUniform4f(glGetUniformLocation(lit, "uFog"), env->fogColor.r, env->fogColor.g,
                  env->fogColor.b, env->fogDensity);
    else
      glUniform4f(glGetUniformLocation(lit, "uFog"), 0, 0, 0, 0);
    std::vector<float> pos, col, dir;
    int count = 0;
    for (Light* l : engine().FindAll<Light>()) {
      // Disabled lights do not use up a place. After eight enabled lights the rest are ignored, in
      // the order FindAll gives them.
      if (!l->enabled() || count == 8) continue;
      Vec3 p = l->object().position(), d = l->object().forward();
      // The shader divides the distance by the range, so a range of zero is raised to a small
      // positive one.
      pos.insert(pos.end(), {p.x, p.y, p.z, std::max(l->range, 0.01f)});
      // spotAngle is the full cone, so 40 degrees gives cos 20, about 0.94. The -2 for point
      // lights lies below any cosine and makes the shader skip its cone test.
      float cut = l->kind == 1 ? std::cos(l->spotAngle * 0.5f * kDegToRad) : -2.0f;
      col.insert(col.end(), {l->color.r * l->intensity, l->color.g * l->intensity,
                             l->color.b * l->intensity, cut});
      dir.insert(dir.end(), {d.x, d.y, d.z});
      ++count;
    }
    glUniform1i(glGetUniformLocation(lit, "uLightCount"), count);
    if (count) {
      glUniform4fv(glGetUniformLocation(lit, "uLightPos"), count, pos.data());
      glUniform4fv(glGetUniformLocation(lit, "uLightColor"), count, col.data());
      glUniform3fv(glGetUniformLocation(lit, "uLightDir"), count, dir.data());
    }
    glUniform1i(glGetUniformLocation(lit, "uUseTex"), 0);
    for (MeshVisual* m : engine().FindAll<MeshVisual>()) {
      if (!m->enabled()) continue;
      SceneObject& o = m->object();
      // Meshes are drawn with blending off, so the alpha of their colour does not make them
      // transparent.
      Mat4 model = Compose(o.position(), o.rotation(), o.worldScale());
      glUniformMatrix4fv(glGetUniformLocation(lit, "uModel"), 1, GL_FALSE, model.m.data());
      glUniform4f(glGetUniformLocation(lit, "uColor"), m->color.r, m->color.g, m->color.b,
                  m->color.a);
      glUniform1f(glGetUniformLocation(lit, "uEmission"), m->emission);
      const GpuMesh& g = Mesh(m->mesh);
      glBindVertexArray(g.vao);
      glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }
    // Sprites: unlit quads in the world, one unit per pixels-per-unit.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Full emission turns off lighting and the tile pattern for all sprites that follow.
    glUniform1f(glGetUniformLocation(lit, "uEmission"), 1);
    // Sprites blend over each other: lower sorting orders first, then engine order; they test
    // depth against meshes but do not write it, so a backdrop never hides the sprites in front.
    std::vector<SpriteVisual*> sprites = engine().FindAll<SpriteVisual>();
    // A stable sort keeps equal sorting orders in engine order, so overlapping sprites do not swap
    // from frame to frame.
    std::stable_sort(sprites.begin(), sprites.end(), [](SpriteVisual* a, SpriteVisual* b) {
      return a->sortingOrder < b->sortingOrder;
    });
    glDepthMask(GL_FALSE);
    for (SpriteVisual* s : sprites) {
      if (!s->enabled() || !s->sprite) continue;
      SceneObject& o = s->object();
      // The quad is one unit wide, so the sprite's size in world units multiplies the object's
      // scale; depth is left alone.
      Vec2 size = s->SpriteSize();
      Mat4 model =
          Compose(o.position(), o.rotation(), Vec3::Scale(o.worldScale(), {size.x, size.y, 1}));
      glUniformMatrix4fv(glGetUniformLocation(lit, "uModel"), 1, GL_FALSE, model.m.data());
      glUniform4f(glGetUniformLocation(lit, "uColor"), s->color.r, s->color.g, s->color.b,
                  s->color.a);
      glUniform1i(glGetUniformLocation(lit, "uUseTex"), 1);
      glBindTexture(GL_TEXTURE_2D, Texture(*s->sprite));
      static const std::string kQuad = "quad";
      // Built once, on the first sprite drawn. Its normal points to -z, towards a camera looking
      // along +z.
      if (!meshes.count(kQuad)) {
        std::vector<Vertex> v;
        std::vector<uint32_t> idx;
        AddQuad(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
        meshes[kQuad] = Upload(v, idx);
      }
      glBindVertexArray(meshes[kQuad].vao);
      glDrawElements(GL_TRIANGLES, meshes[kQuad].count, GL_UNSIGNED_INT, nullptr);
    }
    // Must be restored, because glClear respects the depth mask: left off, the next frame would
    // keep this frame's depth.
    glDepthMask(GL_TRUE);
    glUniform1i(glGetUniformLocation(lit, "uUseTex"), 0);
  }

  // Paints in the order ui::DrawOrder gives. With depth testing off, later widgets cover earlier
  // ones.
  void DrawUi() {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui);
    glUniform2f(glGetUniformLocation(ui, "uScreen"), static_cast<float>(screen::Width()),
                static_cast<float>(screen::Height()));
    glBindVertexArray(uiVao);
    for (Component* c : ui::DrawOrder()) {
      if (!c->IsEnabledInTree()) continue;
      ui::ScreenRect r;
      if (auto* img = dynamic_cast<Image*>(c)) {
        if (!ui::RectOnScreen(c->object(), r)) continue;
        DrawUiQuad(r.x, r.y, r.w, r.h, img->color, img->sprite ? Texture(*img->sprite) : 0);
      } else if (auto* text = dynamic_cast<plat::Text*>(c)) {
        if (!ui::RectOnScreen(c->object(), r)) continue;
        float scale = 1;
        // The nearest canvas at or above the text sets the scale. A font size of 24 under a scale
        // of 1.5 is rendered at 36 rather than stretched, so it stays sharp; the result is at
        // least 6.
        for (SceneObject* o = &c->object(); o; o = o->parent())
          if (auto* canvas = o->Get<UiCanvas>()) {
            scale = canvas->ScaleFactor();
            break;
          }
        int px = std::max(6, static_cast<int>(std::lround(text->fontSize * scale)));
        const TextTexture* t = Text(text->text, px);
        if (!t) continue;
        // Alignment 0..8: rows top, middle, bottom; columns left, centre, right.
        int row = text->alignment / 3, col = text->alignment % 3;
        // Alignment 5 is row 1, column 2: centred vertically, against the right edge. Text larger
        // than its rectangle sticks out, since nothing clips it.
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - t->w) / 2 : r.x + r.w - t->w;
        float y = row == 0 ? r.y + r.h - t->h : row == 1 ? r.y + (r.h - t->h) / 2 : r.y;
        // Whole pixel positions line texels up with screen pixels; at a half pixel, linear
        // filtering would blur the glyphs.
        DrawUiQuad(std::floor(x), std::floor(y), static_cast<float>(t->w), static_cast<float>(t->h),
                   text->color, t->tex);
      }
    }
  }

  // The mouse is pointer 0; fingers follow from 1 (SDL's finger ids are not small numbers).
  int FingerPointer(SDL_FingerID finger) {
    // The pointer number is the finger's place in the list plus one. A finger not yet in the list
    // is appended, so the first one becomes pointer 1.
    for (size_t i = 0; i < fingers.size(); ++i)
      if (fingers[i] == finger) return static_cast<int>(i) + 1;
    fingers.push_back(finger);
    return static_cast<int>(fingers.size());
  }
  std::vector<SDL_FingerID> fingers;

  // Sends Exit to the old object before Enter to the new one, and nothing while the pointer stays
  // on the same object. Moving onto empty space sends only the Exit.
  void Hover(float x, float y) {
    SceneObject* hit = ui::HitTest(x, y);
    SceneObject* old = hovered.get();
    if (hit == old) return;
    if (old) ui::Notify(*old, ui::Pointer::Exit);
    if (hit) ui::Notify(*hit, ui::Pointer::Enter);
    hovered = ObjectRef(hit);
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because destroying the unique_ptr needs its full type.
Window::~Window() = default;

// Any failure up to the shaders returns null with `error` set, and the partly filled Impl releases
// what was already created. A missing font or text library is only logged, and the window then
// opens without text.
std::unique_ptr<Window> Window::Open(int width, int height, const std::string& title,
                                     std::string& error) {
  // Fingers arrive as finger events only, so a touch is not also a mouse click (and back).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // Created after SDL_Init has succeeded, since its destructor shuts SDL down.
  auto impl = std::make_unique<Impl>();
  // The GL attributes count only for windows created afterwards, so they must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  impl->window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!impl->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  impl->gl = SDL_GL_CreateContext(impl->window);
  if (!impl->gl) {
    error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  // Swaps wait for the display's refresh, which paces Draw.
  SDL_GL_SetSwapInterval(1);
  std::string shaderError;
  impl->lit = Link(kLitVs, kLitFs, shaderError);
  impl->ui = Link(kUiVs, kUiFs, shaderError);
  if (!impl->lit || !impl->ui) {
    error = "shader: " + shaderError;
    return nullptr;
  }
  glGenVertexArrays(1, &impl->uiVao);
  glBindVertexArray(impl->uiVao);
  glGenBuffers(1, &impl->uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, impl->uiVbo);
  glEnableVertexAttribArray(0);
  // Sixteen bytes a vertex: two floats of position, then two of texture coordinate at byte 8. The
  // buffer is still empty; DrawUiQuad refills the same buffer, so this layout stays valid.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  glBindVertexArray(0);
  if (TTF_Init() != 0) log::EngineError(std::string("text disabled: ") + TTF_GetError());
  impl->fontPath = FindCjkFont();
  if (impl->fontPath.empty())
    log::EngineError("no CJK font found with fontconfig; text is not drawn");
  int w, h;
  // The drawable size is in pixels, as glViewport needs it, and can differ from the size asked
  // for.
  SDL_GL_GetDrawableSize(impl->window, &w, &h);
  screen::SetSize(w, h);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) {
      impl->pad = SDL_GameControllerOpen(i);
      break;
    }
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

// First handles queued events, then reads held keys and sticks, and finally writes the changes
// into the shared input state. Returns false once a quit event has come, after handling the rest
// of the queue.
bool Window::Pump() {
  Impl& s = *impl_;
  input::State& in = input::Current();
  // Mouse travel is summed over all motion events of this call, so fast movement is not lost.
  float lookX = 0, lookY = 0;
  SDL_Event ev;
  bool open = true;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int w, h;
          SDL_GL_GetDrawableSize(s.window, &w, &h);
          screen::SetSize(w, h);
        }
        break;
      case SDL_KEYDOWN: {
        in.scheme = "KeyboardMouse";
        input::Key k;
        // Key repeats are dropped, so holding a key queues a single press.
        if (!ev.key.repeat && KeyFromScancode(ev.key.keysym.scancode, k)) input::QueuePress(k);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        in.scheme = "KeyboardMouse";
        // SDL counts y from the top and the interface from the bottom: at height 720, y 20 becomes
        // 700.
        float y = static_cast<float>(screen::Height() - ev.button.y);
        if (ev.button.button == SDL_BUTTON_LEFT) {
          Vec2 at{static_cast<float>(ev.button.x), y};
          if (ev.type == SDL_MOUSEBUTTONDOWN)
            ui::PointerDown(0, at);
          else
            ui::PointerUp(0, at);
        }
        if (ev.button.button == SDL_BUTTON_RIGHT) {
          // Looking lasts while the right button is held. Relative mode hides the cursor and keeps
          // reporting travel when it would have hit the window's edge.
          s.looking = ev.type == SDL_MOUSEBUTTONDOWN;
          SDL_SetRelativeMouseMode(s.looking ? SDL_TRUE : SDL_FALSE);
        }
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are 0..1 across the window, y down.
        Vec2 at{ev.tfinger.x * static_cast<float>(screen::Width()),
                (1 - ev.tfinger.y) * static_cast<float>(screen::Height())};
        int id = s.FingerPointer(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN) ui::PointerDown(id, at);
        if (ev.type == SDL_FINGERMOTION) ui::PointerMove(id, at);
        if (ev.type == SDL_FINGERUP) {
          // The finger is forgotten only after the release, so PointerUp still gets the number
          // used while it was down.
          ui::PointerUp(id, at);
          std::erase(s.fingers, ev.tfinger.fingerId);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        ui::PointerMove(0, {static_cast<float>(ev.motion.x),
                            static_cast<float>(screen::Height() - ev.motion.y)});
        if (s.looking) {
          // Degrees of turn per pixel of mouse travel.
          lookX += static_cast<float>(ev.motion.xrel) * 0.15f;
          lookY += static_cast<float>(ev.motion.yrel) * 0.15f;
        } else {
          // Hovering is left alone while looking, since the hidden cursor does not point at
          // anything.
          s.Hover(static_cast<float>(ev.motion.x),
                  static_cast<float>(screen::Height() - ev.motion.y));
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // One controller is used at a time, and further ones are ignored.
        if (!s.pad) s.pad = SDL_GameControllerOpen(ev.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        in.scheme = "Gamepad";
        break;
      default:
        break;
    }
  }
  // SDL updates this array as events are processed, so it is read after the loop.
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  // Opposite keys cancel out: with A and D both held the difference is 0.
  Vec2 move{static_cast<float>((keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) -
                               (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT])),
            static_cast<float>((keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) -
                               (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]))};
  // Two keys together give (1, 1), length 1.41. Shortened to about (0.71, 0.71), diagonal movement
  // is no faster than straight; shorter vectors are left as they are.
  if (move.Length() > 1) move = move * (1.0f / move.Length());
  bool jump = keys[SDL_SCANCODE_SPACE];
  bool sprint = keys[SDL_SCANCODE_LSHIFT];
  bool analog = false;
  if (s.pad) {
    auto axis = [&](SDL_GameControllerAxis a) {
      float v = SDL_GameControllerGetAxis(s.pad, a) / 32767.0f;
      // A dead zone hides the drift of a resting stick: a raw 3000 is about 0.09 and reads as 0.
      return std::fabs(v) < 0.15f ? 0.0f : v;
    };
    // SDL reports a stick pushed up as negative, so y is negated to make up positive, as with the
    // W key.
    Vec2 stick{axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)};
    Vec2 look{axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY)};
    // A stick in use replaces the keyboard's movement and the mouse's look for this call. With
    // both sticks at rest those values stand.
    if (stick.Length() > 0 || look.Length() > 0) {
      in.scheme = "Gamepad";
      move = stick;
      analog = true;
      // Degrees per second per unit of stick; the controller scales by frame time for pads.
      lookX = look.x * 120;
      lookY = look.y * 120;
    }
    jump = jump || SDL_GameControllerGetButton(s.pad, SDL_CONTROLLER_BUTTON_A);
    sprint = sprint || SDL_GameControllerGetButton(s.pad, SDL_CONTROLLER_BUTTON_LEFTSTICK);
  }
  // The bindings write only what changed since they last wrote, so state the automation driver
  // or the on-screen controls set is kept while no key, button or stick moves.
  Vec2 lookNow{lookX, lookY};
  if (!(move == s.bound.move) || analog != s.bound.analogMovement) {
    in.move = move;
    in.analogMovement = analog;
  }
  // Look is written on each call in which there is any, even if it equals the last value, and once
  // more as zero when it ends. Without that last write the view would go on turning.
  if (!(lookNow == Vec2{}) || !(s.bound.look == Vec2{})) in.look = lookNow;
  if (jump != s.bound.jump) in.jump = jump;
  if (sprint != s.bound.sprint) in.sprint = sprint;
  // Remembers what was read even when nothing was written, so the next call compares with the
  // devices and not with values set elsewhere.
  s.bound.move = move;
  s.bound.look = lookNow;
  s.bound.jump = jump;
  s.bound.sprint = sprint;
  s.bound.analogMovement = analog;
  return open;
}

// The interface goes over the finished scene, and the swap then shows both.
void Window::Draw() {
  impl_->DrawScene();
  impl_->DrawUi();
  SDL_GL_SwapWindow(impl_->window);
}

// Saves a freshly drawn frame as a PNG without presenting it. Like Draw, it needs the window's GL
// context.
bool Window::Screenshot(const std::string& path, std::string& error) {
  int w = screen::Width(), h = screen::Height();
  // The back buffer after a swap is undefined: draw the frame again and read it before swapping.
  impl_->DrawScene();
  impl_->DrawUi();
  glFinish();
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL returns the bottom row first, while a PNG starts at the top, so the rows are reversed.
  std::vector<unsigned char> flipped(px.size());
  for (int y = 0; y < h; ++y)
    std::memcpy(&flipped[static_cast<size_t>(y) * w * 4],
                &px[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4);
  if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace plat::render
