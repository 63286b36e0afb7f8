/*
 * Draws a frame with OpenGL: first the 3D scene with the lit program, then the UI over it with a
 * second program that works in screen pixels. DrawScene clears, takes the current view and sets
 * the camera and lighting uniforms that the mesh and sprite draws after it rely on. Uniforms and
 * GL switches keep their values between draws and frames, so the steps restore what they change or
 * set it anew. Impl caches picture textures by path and rendered text by size and string. Create
 * must succeed before anything can be drawn, and Screenshot draws a frame of its own to read back.
 */
#include "platform/window/gl_renderer.h"

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/anim/clip_playback.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/scene_render.h"
#include "platform/render/view_volume.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/widgets.h"
#include "platform/window/meshes.h"

namespace plat::window {
namespace {

// ---- Matrices (column-major, as GL wants them)
// ---------------------------------------------------

struct Mat4 {
  std::array<float, 16> m{};
  static Mat4 Identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
  }
  // Element (row, col) sits at col * 4 + row, so a translation, column 3, fills m[12] to m[14].
  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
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

// Scales first, then turns, then moves: the first three columns are the scaled axes after the
// rotation, the last is the position. With scale (2, 1, 1) and no rotation, the point (1, 0, 0)
// lands 2 units along x from pos.
Mat4 Compose(Vec3 pos, Quat rot, Vec3 scale) {
  Vec3 x = rot * Vec3{scale.x, 0, 0}, y = rot * Vec3{0, scale.y, 0}, z = rot * Vec3{0, 0, scale.z};
  Mat4 r = Mat4::Identity();
  r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
  r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
  r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
  r.at(0, 3) = pos.x, r.at(1, 3) = pos.y, r.at(2, 3) = pos.z;
  return r;
}

// Takes p as a position (w = 1) and ignores the bottom row, so it fits placements but not
// projection matrices, which need a divide by w.
Vec3 PointOf(const Mat4& a, Vec3 p) {
  return {a.at(0, 0) * p.x + a.at(0, 1) * p.y + a.at(0, 2) * p.z + a.at(0, 3),
          a.at(1, 0) * p.x + a.at(1, 1) * p.y + a.at(1, 2) * p.z + a.at(1, 3),
          a.at(2, 0) * p.x + a.at(2, 1) * p.y + a.at(2, 2) * p.z + a.at(2, 3)};
}

// The most a matrix stretches any length: its longest axis (no shear in scene transforms).
float LargestScale(const Mat4& a) {
  float longest = 0;
  for (int c = 0; c < 3; ++c)
    longest = std::max(longest, Vec3{a.at(0, c), a.at(1, c), a.at(2, c)}.Length());
  return longest;
}

// A mirroring transform (an odd number of negative scales) turns a mesh's winding over.
bool Mirrors(const Mat4& a) {
  Vec3 x{a.at(0, 0), a.at(1, 0), a.at(2, 0)}, y{a.at(0, 1), a.at(1, 1), a.at(2, 1)},
      z{a.at(0, 2), a.at(1, 2), a.at(2, 2)};
  // This is the determinant of the upper 3x3 part, negative when handedness flips: scale (-1, 1,
  // 1) gives -1, while (-1, -1, 1) gives 1 and counts as unmirrored.
  return Dot(Cross(x, y), z) < 0;
}

Mat4 FromModel(const render::Mat4& a) {
  Mat4 r;
  r.m = a.m;  // both column-major
  return r;
}

// View matrix of a camera at `p` looking along its +z (our forward), right-handed GL clip space.
Mat4 ViewOf(Vec3 p, Quat rotation) {
  Mat4 r = Mat4::Identity();
  // Rows: the camera's axes; z flipped because GL looks down -z.
  Vec3 right = rotation * Vec3{1, 0, 0}, up = rotation * Vec3{0, 1, 0},
       fwd = rotation * Vec3{0, 0, 1};
  // The last column takes the eye's position along each axis away, so the eye itself maps to the
  // origin. Unrotated at (0, 0, -5), the camera sees the world origin at view z = -5, which is in
  // front of it for GL.
  r.at(0, 0) = right.x, r.at(0, 1) = right.y, r.at(0, 2) = right.z, r.at(0, 3) = -Dot(right, p);
  r.at(1, 0) = up.x, r.at(1, 1) = up.y, r.at(1, 2) = up.z, r.at(1, 3) = -Dot(up, p);
  r.at(2, 0) = -fwd.x, r.at(2, 1) = -fwd.y, r.at(2, 2) = -fwd.z, r.at(2, 3) = Dot(fwd, p);
  return r;
}

// fovDeg is the full vertical angle: at 90 degrees t is 1, and aspect then narrows x only. The -1
// in the last row puts the distance into w, and after the divide by it depth runs from -1 at
// distance n to 1 at f. That needs n above 0 and different from f.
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

// Takes half extents, so a halfH of 5 shows 10 units from bottom to top. Depth maps n to -1 and f
// to 1 as in Perspective, but w stays 1, so size does not change with distance.
Mat4 Ortho(float halfW, float halfH, float n, float f) {
  Mat4 r = Mat4::Identity();
  r.at(0, 0) = 1 / halfW;
  r.at(1, 1) = 1 / halfH;
  r.at(2, 2) = -2 / (f - n);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

// ---- Shaders ------------------------------------------------------------------------------------

constexpr size_t kMaxLights = 8;  // uLightPos[8] and the rest in the lit shader

// Skinning blends up to four joint matrices by weight and applies uModel afterwards, so the joints
// stay independent of where the object stands. The weights are used as they come and have to add
// up to 1 for a vertex to keep its place. The locations 0 to 5 are a contract with the vertex
// arrays, and ResetModelUniforms sets fallback values for 3 and 4 by number.
const char* kLitVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform bool uSkinned;
uniform mat4 uJoints[48];  // model-space joint matrices of the pose (render::kMaxJoints)
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  mat4 place = uModel;
  if (uSkinned)
    place = uModel * (aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                      aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w]);
  vec4 w = place * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(place) * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// Surface patterns are computed from world position, so they run on across neighbouring boxes;
// textured or emissive surfaces skip them. A light of range 10 at distance 5 has k = 0.5, a window
// of 0.9375 and so an attenuation of about 0.88 / 3.25 = 0.27. uEmission blends the summed light
// towards plain white, and at 1 lights have no effect. Fog is mixed in after the return to sRGB,
// so its colour shows as given: at density 0.1 and 10 units away exp(-1), about 37 percent, of the
// surface remains.
const char* kLitFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform float uEmission;
uniform vec3 uEmissive;       // linear light of its own (model materials)
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz position, w range
uniform vec4 uLightColor[8];  // rgb colour x intensity, w: cos of the half cone (spots) or -2 (points)
uniform vec3 uLightDir[8];
uniform vec4 uFog;            // rgb colour, a density (0: none)
uniform sampler2D uTex;
uniform bool uUseTex;
uniform int uSurface;         // 0 tiles, 1 plaster, 2 wood, 3 plain
out vec4 outColor;
float hash3(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
float noise3(vec3 p) {
  vec3 i = floor(p);
  vec3 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = mix(mix(hash3(i), hash3(i + vec3(1, 0, 0)), f.x),
                mix(hash3(i + vec3(0, 1, 0)), hash3(i + vec3(1, 1, 0)), f.x), f.y);
  float b = mix(mix(hash3(i + vec3(0, 0, 1)), hash3(i + vec3(1, 0, 1)), f.x),
                mix(hash3(i + vec3(0, 1, 1)), hash3(i + vec3(1, 1, 1)), f.x), f.y);
  return mix(a, b, f.z);
}
// World-space wear, so walls, floors and furniture read as worn surfaces without textures.
vec3 Tiles(vec3 albedo, vec3 n) {
  vec3 cell = floor(vWorld + n * 0.01);
  vec3 f = abs(fract(vWorld) - 0.5);
  float seam = smoothstep(0.47, 0.5, max(max(f.x * (1.0 - abs(n.x)), f.y * (1.0 - abs(n.y))),
                                        f.z * (1.0 - abs(n.z))));
  return albedo * (0.8 + 0.4 * hash3(cell)) * (1.0 - 0.5 * seam);
}
vec3 Plaster(vec3 albedo, vec3 n) {
  float side = 1.0 - abs(n.y);
  float broad = noise3(vWorld * 0.4);
  float fine = noise3(vWorld * 3.7);
  // Damp patches, streaks running down from them, grime rising from the floor, a dark skirting.
  float damp = smoothstep(0.58, 0.85, noise3(vWorld * 0.55 + vec3(7.3)));
  float streak = smoothstep(0.72, 0.95, noise3(vec3(vWorld.x * 5.0, vWorld.y * 0.25, vWorld.z * 5.0)));
  float grime = 1.0 - 0.4 * exp(-max(vWorld.y, 0.0) * 1.8);
  float skirting = step(vWorld.y, 0.14) * side;
  float wear = (0.82 + 0.3 * broad) * (0.94 + 0.1 * fine) * (1.0 - 0.45 * damp) *
               (1.0 - 0.25 * streak * side) * mix(1.0, grime, side);
  return albedo * wear * (1.0 - 0.55 * skirting);
}
vec3 Wood(vec3 albedo, vec3 n) {
  // Boards 0.18 m wide with staggered joints: along x on floors and tops, level on the sides.
  vec2 uv = abs(n.y) > 0.5 ? vWorld.xz : (abs(n.x) > 0.5 ? vWorld.zy : vWorld.xy);
  float board = floor(uv.y / 0.18);
  float seam = smoothstep(0.44, 0.5, abs(fract(uv.y / 0.18) - 0.5));
  float joint = smoothstep(0.49, 0.5, abs(fract(uv.x / 2.4 + hash3(vec3(board, 0.0, 5.0))) - 0.5));
  float grain = noise3(vec3(uv.x * 1.5, uv.y * 40.0, board));
  float tone = 0.78 + 0.35 * hash3(vec3(board, 1.7, 3.1));
  float scuff = smoothstep(0.6, 0.9, noise3(vWorld * 0.8 + vec3(2.2)));
  return albedo * tone * (0.85 + 0.25 * grain) * (1.0 - 0.6 * max(seam, joint)) * (1.0 - 0.25 * scuff);
}
vec3 Plain(vec3 albedo) { return albedo * (0.92 + 0.16 * noise3(vWorld * 1.3)); }
// Colours are sRGB: light adds up in linear space and goes back to sRGB at the end, so the
// flashlight's fall-off stays visible instead of dropping to black after a few metres.
vec3 toLinear(vec3 c) { return c * c; }
vec3 toSrgb(vec3 c) { return sqrt(c); }
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = uColor * vColor;
  if (uUseTex) base *= texture(uTex, vUv);
  vec3 albedo = toLinear(base.rgb);
  if (!uUseTex && uEmission < 0.5) {
    if (uSurface == 1) albedo = Plaster(albedo, n);
    else if (uSurface == 2) albedo = Wood(albedo, n);
    else if (uSurface == 3) albedo = Plain(albedo);
    else albedo = Tiles(albedo, n);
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
  vec3 rgb = toSrgb(albedo * mix(light, vec3(1.0), uEmission) + uEmissive);
  if (uFog.a > 0.0) {
    float dist = length(uEye - vWorld);
    float f = exp(-pow(uFog.a * dist, 2.0));
    rgb = mix(uFog.rgb, rgb, clamp(f, 0.0, 1.0));
  }
  outColor = vec4(rgb, base.a);
}
)";

// Positions are pixels counted from the bottom-left corner: (0, 0) becomes (-1, -1) and uScreen
// itself (1, 1), so on a screen 1920 wide x = 960 lands at 0, the middle.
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

// The texture is multiplied by uColor, so white shows a picture unchanged and an alpha below 1
// fades it.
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

// Returns the shader even when compiling failed: Link then fails as well and reports 0, while the
// log stays in error. If both stages fail, the later log replaces the earlier one.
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
  // A shader still attached is only marked for deletion, so the linked program is unaffected and
  // frees it when it goes itself.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  // A compile log names the real cause, so the link log is used only when there is none.
  if (!ok && error.empty()) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = log;
  }
  return ok ? p : 0;
}

}  // namespace

// The GL names held here mean something only in the context Create ran in, so that context has to
// be current for the draws and also when the destructor deletes the textures.
struct GlRenderer::Impl {
  GLuint lit = 0, ui = 0;
  GLuint uiVao = 0, uiVbo = 0;
  MeshCache meshes;
  std::unordered_map<std::string, GLuint> textures;
  struct TextTexture {
    GLuint tex;
    int w, h;
  };
  std::unordered_map<std::string, TextTexture> texts;

  ~Impl() {
    for (auto& [k, t] : texts) glDeleteTextures(1, &t.tex);
    for (auto& [k, t] : textures) glDeleteTextures(1, &t);
  }

  // Loads a picture on first use and answers from the cache afterwards, so a file that changes on
  // disk keeps its old look. The result may be 0.
  GLuint Texture(const SpriteAsset& s) {
    auto it = textures.find(s.fullPath);
    if (it != textures.end()) return it->second;
    int w, h, n;
    unsigned char* px = stbi_load(s.fullPath.c_str(), &w, &h, &n, 4);
    GLuint tex = 0;
    if (px) {
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      // Rows bottom-up for GL.
      std::vector<unsigned char> flipped(static_cast<size_t>(w) * h * 4);
      // The picture comes with its top row first, while GL puts the first row at v = 0, the
      // bottom: with h = 4, row 0 takes picture row 3.
      for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * w * 4],
                    px + static_cast<size_t>(h - 1 - y) * w * 4, static_cast<size_t>(w) * 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
      // GL's default minifying filter expects mipmaps, and without them the texture would count as
      // incomplete and sample as black.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // With repeat, GL's default, linear filtering would mix the opposite edge into the border
      // pixels.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      stbi_image_free(px);
    } else {
      log::EngineError("cannot read picture " + s.path);
    }
    // A failed load is stored too, as 0, so the file is tried and the error logged once instead of
    // every frame.
    textures[s.fullPath] = tex;
    return tex;
  }

  // Gives the texture for a string at a pixel size, rendering it on first use, or null when it
  // cannot be rendered; a failure is not cached and is tried again. The pointer leads into the map
  // and holds until a later call empties it, so use it before asking for the next text.
  const TextTexture* Text(const std::string& text, int size) {
    // The size's digits end at the first bar, so a bar inside the text cannot make two different
    // pairs share a key.
    std::string key = std::to_string(size) + "|" + text;
    auto it = texts.find(key);
    if (it != texts.end()) return &it->second;
    // Changing text, such as a counter, adds an entry for each value it shows, so the whole cache
    // is dropped when it has passed 512 entries and another is needed. Strings still on screen are
    // simply rendered again. Quads already issued this frame are unharmed, as GL completes earlier
    // commands with the texture they were given.
    if (texts.size() > 512) {
      for (auto& [k, t] : texts) glDeleteTextures(1, &t.tex);
      texts.clear();
    }
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!text::Render(text, size, rgba, w, h)) return nullptr;
    // Rows bottom-up for GL.
    std::vector<unsigned char> flipped(rgba.size());
    for (int y = 0; y < h; ++y)
      std::memcpy(&flipped[static_cast<size_t>(y) * w * 4],
                  &rgba[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4);
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return &(texts[key] = TextTexture{tex, w, h});
  }

  // Corners bottom-left, bottom-right, top-right, top-left, in screen pixels.
  void DrawUiQuad(const std::array<Vec2, 4>& q, Color c, GLuint tex) {
    // Triangles 0-1-2 and 0-2-3, each vertex as x, y, u, v. v is 0 at the bottom corners, which
    // matches the textures' bottom-up rows.
    float v[] = {q[0].x, q[0].y, 0, 0, q[1].x, q[1].y, 1, 0, q[2].x, q[2].y, 1, 1,
                 q[0].x, q[0].y, 0, 0, q[2].x, q[2].y, 1, 1, q[3].x, q[3].y, 0, 1};
    // The ui program and uiVao must already be bound, as DrawUi does. The buffer needs its own
    // bind because glBufferData works on the GL_ARRAY_BUFFER binding, which a vertex array does
    // not restore.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_DYNAMIC_DRAW);
    glUniform4f(glGetUniformLocation(ui, "uColor"), c.r, c.g, c.b, c.a);
    glUniform1i(glGetUniformLocation(ui, "uUseTex"), tex != 0);
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, 0, 6);
  }

  void SetCamera(const ViewPose& view) {
    float aspect = view.aspect();
    // orthoSize is half the visible height: size 5 at aspect 2 shows 20 by 10 units.
    Mat4 proj = view.orthographic
                    ? Ortho(view.orthoSize * aspect, view.orthoSize, view.nearPlane, view.farPlane)
                    : Perspective(view.fovDegrees, aspect, view.nearPlane, view.farPlane);
    Mat4 viewProj = proj * ViewOf(view.position, view.rotation);
    // glUniform calls write to the program in use, so the lighting, mesh and sprite steps that
    // follow depend on this one having run.
    glUseProgram(lit);
    // DrawUi ends a frame with depth testing off and blending on, so both are set back for the
    // meshes.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUniformMatrix4fv(glGetUniformLocation(lit, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
    glUniform3f(glGetUniformLocation(lit, "uEye"), view.position.x, view.position.y,
                view.position.z);
  }

  // The shader takes kMaxLights: those whose reach comes nearest the eye (a light around the eye
  // first), so a large level with many lamps lights what the player is looking at.
  static std::vector<Light*> NearestLights(Vec3 eye) {
    std::vector<std::pair<float, Light*>> ranked;
    for (Light* l : engine().FindAll<Light>()) {
      if (!l->enabled() || l->intensity <= 0) continue;
      Vec3 d = l->object().position() - eye;
      // The score is the distance to the edge of the light's reach, negative when the eye is
      // inside it. A lamp of range 10 at 12 units scores 2 and goes before one of range 3 at 6
      // units, which scores 3.
      ranked.emplace_back(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - l->range, l);
    }
    size_t keep = std::min(ranked.size(), kMaxLights);
    // Only the places that will be used get sorted. With fewer than kMaxLights lights, keep is the
    // whole list, so the iterator stays within it.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep),
                      ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Light*> out;
    for (size_t i = 0; i < keep; ++i) out.push_back(ranked[i].second);
    return out;
  }

  void SetLighting(Vec3 eye) {
    SceneLighting* env = engine().FindFirst<SceneLighting>();
    // A scene without a SceneLighting gets a dim grey fill, so it is not black where no light
    // reaches.
    Color amb = env ? env->ambient : Color{0.2f, 0.2f, 0.2f, 1};
    glUniform3f(glGetUniformLocation(lit, "uAmbient"), amb.r, amb.g, amb.b);
    // The uniform is written in both cases because it would otherwise keep the fog of an earlier
    // frame; density 0 switches fog off in the shader.
    if (env && env->fog)
      glUniform4f(glGetUniformLocation(lit, "uFog"), env->fogColor.r, env->fogColor.g,
                  env->fogColor.b, env->fogDensity);
    else
      glUniform4f(glGetUniformLocation(lit, "uFog"), 0, 0, 0, 0);
    std::vector<Light*> lights = NearestLights(eye);
    std::vector<float> pos, col, dir;
    int count = static_cast<int>(lights.size());
    for (Light* l : lights) {
      Vec3 p = l->object().position(), d = l->object().forward();
      // The shader divides by the range, so it is kept above zero.
      pos.insert(pos.end(), {p.x, p.y, p.z, std::max(l->range, 0.01f)});
      // A 60 degree spot passes cos(30 degrees), about 0.866. A cosine never goes below -1, so -2
      // can mark a light without a cone, and the shader tells the two apart at -1.5.
      float cut = l->kind == 1 ? std::cos(l->spotAngle * 0.5f * kDegToRad) : -2.0f;
      col.insert(col.end(), {l->color.r * l->intensity, l->color.g * l->intensity,
                             l->color.b * l->intensity, cut});
      dir.insert(dir.end(), {d.x, d.y, d.z});
    }
    glUniform1i(glGetUniformLocation(lit, "uLightCount"), count);
    // With no lights the arrays keep old values, which is harmless because the shader's loop stops
    // at uLightCount.
    if (count) {
      glUniform4fv(glGetUniformLocation(lit, "uLightPos"), count, pos.data());
      glUniform4fv(glGetUniformLocation(lit, "uLightColor"), count, col.data());
      glUniform3fv(glGetUniformLocation(lit, "uLightDir"), count, dir.data());
    }
  }

  // Meshes the view cannot show are left out (llvmpipe keeps every triangle of a frame it bins,
  // so this is memory as well as time), and so are the back faces of closed surfaces.
  void DrawMeshes(const render::ViewVolume& volume) {
    glUniform1i(glGetUniformLocation(lit, "uUseTex"), 0);
    // GL starts a vertex attribute at (0, 0, 0, 1), which would turn meshes without a colour array
    // black, so this has to run before the first draw and not only after a model.
    ResetModelUniforms();
    for (MeshVisual* m : engine().FindAll<MeshVisual>()) {
      if (!m->enabled()) continue;
      SceneObject& o = m->object();
      Mat4 model = Compose(o.position(), o.rotation(), o.worldScale());
      // When Model returns null, the mesh goes on to the plain path below with the same name.
      if (render::IsModelPath(m->mesh))
        if (const GpuModel* gpu = meshes.Model(m->mesh)) {
          const render::ModelData& data = *gpu->data;
          // A skin or a clip can move a model outside its rest bounds: always drawn.
          if (!data.KeepsRestShape() || Seen(volume, model, data.boundsCenter, data.boundsRadius))
            DrawModel(*m, *gpu, model);
          continue;
        }
      const GpuMesh& g = meshes.Get(m->mesh);
      if (!Seen(volume, model, g.boundsCenter, g.boundsRadius)) continue;
      CullBackFaces(g.closed, model);
      glUniformMatrix4fv(glGetUniformLocation(lit, "uModel"), 1, GL_FALSE, model.m.data());
      glUniform4f(glGetUniformLocation(lit, "uColor"), m->color.r, m->color.g, m->color.b,
                  m->color.a);
      glUniform1f(glGetUniformLocation(lit, "uEmission"), m->emission);
      glUniform1i(glGetUniformLocation(lit, "uSurface"), static_cast<int>(m->surface));
      glBindVertexArray(g.vao);
      glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }
    // Sprites come next and are to show from both sides, whatever the last mesh left switched on.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }

  // Tests a bounding sphere: its centre is moved into the world and its radius grown by the
  // longest axis, so it still encloses the mesh under uneven scale. Scale (1, 3, 1) triples the
  // radius.
  static bool Seen(const render::ViewVolume& volume, const Mat4& place, Vec3 center, float radius) {
    return volume.MaySee(PointOf(place, center), radius * LargestScale(place));
  }

  // Outsides are wound clockwise as the view shows them: the view matrix turns our left-handed
  // world into GL's right-handed space.
  static void CullBackFaces(bool closed, const Mat4& place) {
    if (!closed) {
      glDisable(GL_CULL_FACE);
      return;
    }
    glEnable(GL_CULL_FACE);
    // Culling drops the faces that are not front, by GL's default. A mirrored placement reverses
    // the winding on screen, so without the switch an object scaled by (-1, 1, 1) would lose its
    // outside and show its inside. place must therefore be the same matrix that goes to uModel.
    glFrontFace(Mirrors(place) ? GL_CCW : GL_CW);
  }

  // What model draws change, back to what primitives and sprites take: no skin, no emissive
  // light, white vertex colour and joint 0 (current values, for meshes without those arrays; the
  // joints' is an integer, as the shader declares it).
  void ResetModelUniforms() {
    glUniform1i(glGetUniformLocation(lit, "uSkinned"), 0);
    glUniform3f(glGetUniformLocation(lit, "uEmissive"), 0, 0, 0);
    // 3 and 4 are the locations of aColor and aJoints in the lit vertex shader and have to change
    // together with them.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glVertexAttribI4ui(4, 0, 0, 0, 0);
  }

  // A model file with its own materials; skinned primitives take the pose of the object's clip
  // playback (the rest pose without one), the others their node's matrix.
  void DrawModel(const MeshVisual& m, const GpuModel& gpu, const Mat4& objectWorld) {
    const render::ModelData& data = *gpu.data;
    const std::vector<render::Mat4>* world = &data.restWorld;
    const std::vector<render::Mat4>* skin = &data.restSkin;
    // The playback's matrices are taken only when posed() accepts this very model, because the
    // node list is indexed by this model's node numbers below. Pointers are enough, as nothing
    // here changes either list.
    if (const auto* play = m.object().Get<anim::ClipPlayback>(); play && play->posed(data)) {
      world = &play->nodeMatrices();
      skin = &play->jointMatrices();
    }
    // Patterns meant for plain boxes stay off models unless scene data asks for plaster or wood.
    int surface = m.surface == Surface::Tiles ? static_cast<int>(Surface::Plain)
                                              : static_cast<int>(m.surface);
    glUniform1i(glGetUniformLocation(lit, "uSurface"), surface);
    // A model glows through its materials' emissive colour instead, so a value left by a plain
    // mesh drawn before is cleared.
    glUniform1f(glGetUniformLocation(lit, "uEmission"), 0);
    // Sends the pose in one call, which relies on render::Mat4 being exactly 16 floats with
    // nothing between elements. The count has to stay within the 48 entries of uJoints.
    if (!skin->empty())
      glUniformMatrix4fv(glGetUniformLocation(lit, "uJoints"), static_cast<GLsizei>(skin->size()),
                         GL_FALSE, skin->front().m.data());
    for (size_t i = 0; i < data.primitives.size(); ++i) {
      const render::ModelPrimitive& p = data.primitives[i];
      Mat4 place = objectWorld;
      // Joint matrices already carry a skinned vertex into model space, so applying the node's
      // matrix too would place it twice. For the others p.node must be a valid index into the node
      // list.
      if (!p.skinned) place = objectWorld * FromModel((*world)[static_cast<size_t>(p.node)]);
      glUniformMatrix4fv(glGetUniformLocation(lit, "uModel"), 1, GL_FALSE, place.m.data());
      // Without joint matrices a skinned primitive is drawn unskinned rather than with joints
      // another model left in uJoints.
      glUniform1i(glGetUniformLocation(lit, "uSkinned"), p.skinned && !skin->empty());
      CullBackFaces(p.cullBackFaces, place);
      SetModelMaterial(data, gpu, p.material);
      // Entry i here belongs to entry i of data.primitives, so the two lists must keep the same
      // order and length.
      glBindVertexArray(gpu.primitives[i].vao);
      glDrawElements(GL_TRIANGLES, gpu.primitives[i].count, GL_UNSIGNED_INT, nullptr);
    }
    // The next mesh may be a plain one that sets none of these itself.
    ResetModelUniforms();
    glUniform1i(glGetUniformLocation(lit, "uUseTex"), 0);
  }

  void SetModelMaterial(const render::ModelData& data, const GpuModel& gpu, int index) {
    // An index outside the list, such as -1, leaves the default material in place.
    render::ModelMaterial mat;
    if (index >= 0 && static_cast<size_t>(index) < data.materials.size())
      mat = data.materials[static_cast<size_t>(index)];
    glUniform4f(glGetUniformLocation(lit, "uColor"), mat.base.r, mat.base.g, mat.base.b,
                mat.base.a);
    glUniform3f(glGetUniformLocation(lit, "uEmissive"), mat.emissive.x, mat.emissive.y,
                mat.emissive.z);
    // A texture index outside the list gives 0, and the primitive then shows its base colour with
    // the surface pattern chosen in DrawModel, since the shader applies patterns only where there
    // is no texture.
    GLuint tex = mat.texture >= 0 && static_cast<size_t>(mat.texture) < gpu.textures.size()
                     ? gpu.textures[static_cast<size_t>(mat.texture)]
                     : 0;
    glUniform1i(glGetUniformLocation(lit, "uUseTex"), tex != 0);
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
  }

  // Sprites: unlit quads in the world, one unit per pixels-per-unit.
  void DrawSprites() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Full emission makes the lit shader ignore the lights and leave out the surface patterns; fog
    // still applies to sprites.
    glUniform1f(glGetUniformLocation(lit, "uEmission"), 1);
    // Sprites blend over each other: lower sorting orders first, then engine order; they test
    // depth against meshes but do not write it, so a backdrop never hides the sprites in front.
    std::vector<SpriteVisual*> sprites = engine().FindAll<SpriteVisual>();
    std::stable_sort(sprites.begin(), sprites.end(), [](SpriteVisual* a, SpriteVisual* b) {
      return a->sortingOrder < b->sortingOrder;
    });
    glDepthMask(GL_FALSE);
    for (SpriteVisual* s : sprites) {
      if (!s->enabled() || !s->sprite) continue;
      SceneObject& o = s->object();
      Vec2 size = s->SpriteSize();
      // The sprite's size is multiplied into the object's own scale, so a 2 by 1 sprite on an
      // object scaled by 3 is stretched by 6 and 3. z keeps the object's scale.
      Mat4 model =
          Compose(o.position(), o.rotation(), Vec3::Scale(o.worldScale(), {size.x, size.y, 1}));
      glUniformMatrix4fv(glGetUniformLocation(lit, "uModel"), 1, GL_FALSE, model.m.data());
      glUniform4f(glGetUniformLocation(lit, "uColor"), s->color.r, s->color.g, s->color.b,
                  s->color.a);
      glUniform1i(glGetUniformLocation(lit, "uUseTex"), 1);
      glBindTexture(GL_TEXTURE_2D, Texture(*s->sprite));
      const GpuMesh& quad = meshes.Quad();
      glBindVertexArray(quad.vao);
      glDrawElements(GL_TRIANGLES, quad.count, GL_UNSIGNED_INT, nullptr);
    }
    // glClear obeys the depth mask as well, so leaving it off would keep the next frame from
    // clearing its depth and its meshes from writing any.
    glDepthMask(GL_TRUE);
    glUniform1i(glGetUniformLocation(lit, "uUseTex"), 0);
  }

  void DrawScene() {
    // Letterbox bars are black; the game's area is cleared to the camera's colour.
    glViewport(0, 0, screen::WindowWidth(), screen::WindowHeight());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    screen::Area area = screen::InWindow();
    glViewport(area.x, area.y, area.w, area.h);
    // glClear ignores the viewport but respects the scissor box, so the scissor is what keeps the
    // camera's colour off the bars. Depth was cleared for the whole window just before and needs
    // no second clear.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, area.w, area.h);
    std::optional<ViewPose> view = CurrentView();
    Color bg = view ? view->clearColor : Color{0, 0, 0, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Without a view the game's area stays black, and DrawUi still draws over it.
    if (!view) return;
    SetCamera(*view);
    SetLighting(view->position);
    DrawMeshes(render::ViewVolume(*view, engine().FindFirst<SceneLighting>()));
    DrawSprites();
  }

  void DrawUi() {
    screen::Area area = screen::InWindow();
    glViewport(area.x, area.y, area.w, area.h);
    // The UI lies over the scene whatever its depth; among themselves the elements cover each
    // other by draw order alone, later over earlier.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui);
    // Element positions are in screen pixels while the viewport is the game's area of the window,
    // so dividing by this size stretches the UI to fill that area.
    glUniform2f(glGetUniformLocation(ui, "uScreen"), static_cast<float>(screen::Width()),
                static_cast<float>(screen::Height()));
    glBindVertexArray(uiVao);
    for (Component* c : ui::DrawOrder()) {
      if (!c->IsEnabledInTree()) continue;
      ui::Placed p;
      if (!ui::Place(c->object(), p) || !ui::Shown(c->object())) continue;
      // An image without a sprite passes texture 0 and becomes a rectangle of plain colour.
      // Components that are neither image nor text draw nothing.
      if (auto* img = dynamic_cast<Image*>(c))
        DrawUiQuad(p.Corners(), img->color, img->sprite ? Texture(*img->sprite) : 0);
      else if (auto* text = dynamic_cast<plat::Text*>(c))
        DrawText(*text, p);
    }
  }

  // Fitted to its rect (smaller, then cut), aligned in it, turned and scaled with it.
  void DrawText(const plat::Text& text, const ui::Placed& p) {
    text::Fitted f = ui::FitText(text, p);
    const TextTexture* t = Text(f.shown, f.px);
    Vec2 ppu = p.PixelsPerUnit();
    // Written as not greater than 0 so that NaN is refused along with zero and negative values,
    // before the divisions that follow.
    if (!t || !(ppu.x > 0) || !(ppu.y > 0)) return;
    // Brings the texture's size into the rect's own units: 120 pixels at 2 pixels per unit are 60
    // units.
    float tw = static_cast<float>(t->w) / ppu.x, th = static_cast<float>(t->h) / ppu.y;
    const ui::LocalRect& r = p.rect;
    // Alignment 0..8: rows top, middle, bottom; columns left, centre, right.
    int row = text.alignment / 3, col = text.alignment % 3;
    ui::Placed quad = p;
    // y grows upwards, so the top row adds the free height. Alignment 5 is row 1, column 2:
    // halfway up at the right edge. Text 60 wide centred in a rect 100 wide starts 20 from its
    // left.
    quad.rect.x = col == 0 ? r.x : col == 1 ? r.x + (r.w - tw) / 2 : r.x + r.w - tw;
    quad.rect.y = row == 0 ? r.y + r.h - th : row == 1 ? r.y + (r.h - th) / 2 : r.y;
    quad.rect.w = tw;
    quad.rect.h = th;
    std::array<Vec2, 4> q = quad.Corners();
    const ui::Affine& m = p.toScreen;
    // Turned, skewed or flipped text follows the transform exactly; whole-pixel placement and an
    // upright scissor box would not fit it.
    if (m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) {
      DrawUiQuad(q, text.color, t->tex);
      return;
    }
    // Upright text sits on whole pixels to stay sharp, clipped to its rect so it never spills.
    Vec2 o{std::floor(q[0].x), std::floor(q[0].y)};
    float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
    ui::ScreenRect clip = p.Bounds();
    screen::Area area = screen::InWindow();
    glEnable(GL_SCISSOR_TEST);
    // The scissor box is in window pixels, hence the area's offset, and is rounded outwards: a
    // clip from 10.4 with width 20 starts at 10 and is 21 wide, so it ends at 31 and no partly
    // covered pixel is lost. GL rejects negative sizes, so they become 0, which hides the text.
    glScissor(area.x + static_cast<GLint>(std::floor(clip.x)),
              area.y + static_cast<GLint>(std::floor(clip.y)),
              std::max(0, static_cast<GLsizei>(std::ceil(clip.w + clip.x - std::floor(clip.x)))),
              std::max(0, static_cast<GLsizei>(std::ceil(clip.h + clip.y - std::floor(clip.y)))));
    DrawUiQuad({o, Vec2{o.x + w, o.y}, Vec2{o.x + w, o.y + h}, Vec2{o.x, o.y + h}}, text.color,
               t->tex);
    // Left on, the box would cut the elements drawn after this text and the window-wide clear of
    // the next frame.
    glDisable(GL_SCISSOR_TEST);
  }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

// Needs a current GL context. On failure it returns null with the shader log in error.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
  auto impl = std::make_unique<Impl>();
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
  // The stride of 16 bytes is the four floats per vertex that DrawUiQuad writes, position at byte
  // 0 and texture coordinates at byte 8. The vertex array remembers the buffer with these
  // pointers, so DrawUi only has to bind the array.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  glBindVertexArray(0);
  text::Available();  // says once now if text cannot be drawn
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::DrawFrame() {
  impl_->DrawScene();
  impl_->DrawUi();
}

bool GlRenderer::Screenshot(const std::string& path, std::string& error) {
  int w = screen::WindowWidth(), h = screen::WindowHeight();
  // Draws anew because a back buffer's content is undefined after a swap, so the last frame shown
  // cannot be relied on.
  DrawFrame();
  glFinish();
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  std::vector<unsigned char> flipped(px.size());
  // glReadPixels delivers the bottom row first and a PNG starts at the top, so row 0 of the file
  // takes row h - 1.
  for (int y = 0; y < h; ++y)
    std::memcpy(&flipped[static_cast<size_t>(y) * w * 4],
                &px[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4);
  if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace plat::window
