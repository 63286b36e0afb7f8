// The model reader and pose evaluation, on the tiny fixture that tools/make_test_models.py writes.
#include "platform/render/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/log/log.h"
#include "platform/render/model_pose.h"

namespace {

using plat::Quat;
using plat::Vec3;
using namespace plat::render;

std::vector<unsigned char> FixtureBytes() {
  std::ifstream f(TOYHUNT_FIXTURE_DIR "/models/two_bone.glb", std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The fixture's JSON chunk, and the file put back together around an edited one.
struct Glb {
  std::string json;
  std::vector<unsigned char> bin;  // the binary chunk with its header
  explicit Glb(const std::vector<unsigned char>& b) {
    uint32_t length = 0;
    std::memcpy(&length, b.data() + 12, 4);
    json.assign(b.begin() + 20, b.begin() + 20 + length);
    bin.assign(b.begin() + 20 + length, b.end());
  }
  std::vector<unsigned char> Bytes(uint32_t version = 2) const {
    std::string text = json;
    while (text.size() % 4) text += ' ';
    // Sized once and filled in place: GCC 12 at -O3 misreads an insert after the header as an
    // overrun (-Warray-bounds).
    std::vector<unsigned char> out(20 + text.size() + bin.size());
    auto put = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put(0, 0x46546C67);
    put(4, version);
    put(8, static_cast<uint32_t>(out.size()));
    put(12, static_cast<uint32_t>(text.size()));
    put(16, 0x4E4F534A);
    std::copy(text.begin(), text.end(), out.begin() + 20);
    std::copy(bin.begin(), bin.end(), out.begin() + 20 + static_cast<long>(text.size()));
    return out;
  }
  Glb& Replace(const std::string& from, const std::string& to) {
    size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) json.replace(at, from.size(), to);
    return *this;
  }
};

ModelData Read() {
  std::vector<unsigned char> bytes = FixtureBytes();
  ModelData m;
  std::string error;
  EXPECT_TRUE(ReadGlb(bytes.data(), bytes.size(), m, error)) << error;
  return m;
}

void ExpectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// Model-space position of a vertex under a pose, as the skinning shader computes it.
Vec3 Skinned(const std::vector<Mat4>& skin, const ModelVertex& v) {
  Vec3 out;
  for (size_t k = 0; k < 4; ++k) out += skin[v.joints[k]].Point({v.px, v.py, v.pz}) * v.weights[k];
  return out;
}

TEST(ModelReader, ReadsMeshesMaterialsSkinAndClipsMirroredIntoOurSpace) {
  ModelData m = Read();
  ASSERT_EQ(m.primitives.size(), 2u);
  ASSERT_EQ(m.nodes.size(), 4u);
  ASSERT_EQ(m.joints.size(), 2u);
  ASSERT_EQ(m.images.size(), 1u);
  const ModelPrimitive& strip = m.primitives[0];
  EXPECT_TRUE(strip.skinned);
  EXPECT_FALSE(m.primitives[1].skinned);
  // glTF x is mirrored: its +x vertex lies at -x here, and two corners swap to keep the winding.
  EXPECT_FLOAT_EQ(strip.vertices[1].px, -0.1f);
  EXPECT_EQ(strip.indices, (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
  // Weights come normalised.
  EXPECT_FLOAT_EQ(strip.vertices[0].weights[0], 1);
  EXPECT_FLOAT_EQ(strip.vertices[3].weights[0], 1);
  EXPECT_EQ(strip.vertices[3].joints[0], 1);
  // Linear factors become the renderer's sRGB-like colours; emissive stays linear.
  EXPECT_NEAR(m.materials[0].base.r, 0.5f, 1e-6);
  ExpectNear(m.materials[0].emissive, {1, 0, 0}, "emissive");
  EXPECT_EQ(m.materials[1].texture, 0);
  EXPECT_EQ(m.FindClip("scream"), 4);
  EXPECT_EQ(m.FindClip("none"), -1);
  EXPECT_FLOAT_EQ(m.clips[0].duration, 2);
  // The badge hangs off the upper joint at glTF x 0.5: here at -0.5, one unit up.
  ExpectNear(m.restWorld[static_cast<size_t>(m.primitives[1].node)].Point({}), {-0.5f, 1, 0},
             "badge");
  // The rest pose leaves the strip where it was modelled.
  ExpectNear(Skinned(m.restSkin, strip.vertices[3]), {-0.1f, 2, 0}, "rest");
}

// The renderer leaves a model out when its bounding sphere is out of view: every vertex in the
// rest pose must lie inside it, and the sphere should be no larger than it needs to be.
TEST(ModelReader, BoundsHoldEveryVertexInTheRestPose) {
  ModelData m = Read();
  float farthest = 0;
  for (const ModelPrimitive& p : m.primitives)
    for (const ModelVertex& v : p.vertices) {
      Vec3 at = p.skinned ? Skinned(m.restSkin, v)
                          : m.restWorld[static_cast<size_t>(p.node)].Point({v.px, v.py, v.pz});
      farthest = std::max(farthest, plat::Distance(at, m.boundsCenter));
    }
  EXPECT_GT(m.boundsRadius, 0);
  EXPECT_NEAR(farthest, m.boundsRadius, 1e-5);
  // Skinned and clipped: its pose can leave the rest bounds.
  EXPECT_FALSE(m.KeepsRestShape());
}

// Back faces are left out only where no inside can show: a surface without an open rim.
TEST(ModelReader, ClosedSurfacesAreToldFromOpenOnes) {
  auto at = [](float x, float y, float z) {
    ModelVertex v{};
    v.px = x, v.py = y, v.pz = z;
    return v;
  };
  const std::vector<ModelVertex> tetra = {at(0, 0, 0), at(1, 0, 0), at(0, 1, 0), at(0, 0, 1)};
  const std::vector<uint32_t> all = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  // Flat shading: each face with its own copies of its corners.
  std::vector<ModelVertex> split;
  std::vector<uint32_t> splitIndices;
  for (uint32_t i : all) {
    splitIndices.push_back(static_cast<uint32_t>(split.size()));
    split.push_back(tetra[i]);
  }
  struct Case {
    const char* what;
    const std::vector<ModelVertex>& vertices;
    std::vector<uint32_t> indices;
    bool closed;
  };
  const Case cases[] = {
      {"a tetrahedron", tetra, all, true},
      {"one face missing", tetra, {0, 2, 1, 0, 1, 3, 0, 3, 2}, false},
      {"flat-shaded, corners apart", split, splitIndices, true},
      {"one triangle", tetra, {0, 1, 2}, false},
      {"a sheet with both sides modelled", tetra, {0, 1, 2, 0, 2, 1}, true},
      {"nothing", tetra, {}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsClosedSurface(c.vertices, c.indices), c.closed) << c.what;
  // The fixture's strip and badge are open sheets.
  ModelData m = Read();
  EXPECT_FALSE(m.primitives[0].cullBackFaces);
  EXPECT_FALSE(m.primitives[1].cullBackFaces);
}

TEST(ModelPose, TwoJointSkinAtKnownTimes) {
  ModelData m = Read();
  const ModelClip& bend = m.clips[static_cast<size_t>(m.FindClip("bend"))];
  const ModelPrimitive& strip = m.primitives[0];
  struct Case {
    float time;
    Vec3 top;   // vertex 2, glTF (-0.1, 2, 0): (0.1, 2, 0) here
    Vec3 foot;  // vertex 0, glTF (-0.1, 0, 0)
  };
  // The tip turns 90 degrees about glTF z in 1 s (about -z here) while the root slides 2 glTF
  // units along x in 2 s; keys clamp after their end.
  const Case cases[] = {
      {0, {0.1f, 2, 0}, {0.1f, 0, 0}},
      {1, {0, 0.9f, 0}, {-0.9f, 0, 0}},
      {5, {-1, 0.9f, 0}, {-1.9f, 0, 0}},
  };
  for (const Case& c : cases) {
    Pose pose;
    RestPose(m, pose);
    SampleClip(bend, c.time, pose);
    std::vector<Mat4> world, skin;
    PoseMatrices(m, pose, world, skin);
    ExpectNear(Skinned(skin, strip.vertices[2]), c.top, "top");
    ExpectNear(Skinned(skin, strip.vertices[0]), c.foot, "foot");
  }
}

TEST(ModelPose, BlendHalfwayAndCubicAndStepKeys) {
  ModelData m = Read();
  const float s = std::sin(22.5f * plat::kDegToRad), c = std::cos(22.5f * plat::kDegToRad);
  Pose rest, bent;
  RestPose(m, rest);
  RestPose(m, bent);
  SampleClip(m.clips[static_cast<size_t>(m.FindClip("bend"))], 1, bent);
  Pose half = rest;
  BlendPose(half, bent, 0.5f);
  ExpectNear(half[0].translation, {-0.5f, 0, 0}, "root halfway");
  EXPECT_NEAR(half[1].rotation.z, -s, 1e-4);
  EXPECT_NEAR(half[1].rotation.w, c, 1e-4);
  // Flat cubic tangents: halfway in time is halfway between the keys.
  Pose scream = rest;
  SampleClip(m.clips[static_cast<size_t>(m.FindClip("scream"))], 0.25f, scream);
  EXPECT_NEAR(scream[1].rotation.z, -s, 1e-4);
  EXPECT_NEAR(scream[1].rotation.w, c, 1e-4);
  // A step key holds until the next; a node the clip does not drive keeps what the pose held.
  const ModelClip& idle = m.clips[static_cast<size_t>(m.FindClip("idle"))];
  Pose stepped = bent;
  SampleClip(idle, 0.7f, stepped);
  ExpectNear(stepped[0].translation, {0, 0, 0}, "step held");
  EXPECT_FLOAT_EQ(stepped[1].rotation.z, bent[1].rotation.z);
  SampleClip(idle, 1, stepped);
  ExpectNear(stepped[0].translation, {0, 0.5f, 0}, "next step");
}

TEST(ModelReader, BadFilesGiveOneClearReason) {
  const std::vector<unsigned char> good = FixtureBytes();
  const std::string skins = R"("skins":[{"joints":[0,1])";
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;
  };
  std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<unsigned char> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};
  const Case cases[] = {
      {"empty", {}, "the file is cut short"},
      {"not glb", text, "not a glTF binary file"},
      {"truncated", truncated, "the file is cut short"},
      {"version 1", Glb(good).Bytes(1), "glTF 1.0, not 2.0"},
      {"bad json", Glb(good).Replace(R"({"asset")", R"({"asset)").Bytes(), "its JSON is malformed"},
      {"external buffer",
       Glb(good).Replace(R"("buffers":[{)", R"("buffers":[{"uri":"x.bin",)").Bytes(),
       "a buffer is not inside the file"},
      {"external image",
       Glb(good).Replace(R"("images":[{)", R"("images":[{"uri":"../../secret.png"},{)").Bytes(),
       "an image is not inside the file"},
      {"two skins", Glb(good).Replace(skins, R"("skins":[{"joints":[0]},{"joints":[0,1])").Bytes(),
       "more than one skin"},
      {"joint missing", Glb(good).Replace(skins, R"("skins":[{"joints":[0])").Bytes(),
       "a vertex names a joint the skin lacks"},
      {"required extension",
       Glb(good)
           .Replace(R"({"asset")", R"({"extensionsRequired":["KHR_draco_mesh_compression"],)"
                                   R"("extensionsUsed":["KHR_draco_mesh_compression"],"asset")")
           .Bytes(),
       "needs the extension KHR_draco_mesh_compression"},
      {"only lines",
       Glb(good)
           .Replace(R"("material":0)", R"("material":0,"mode":1)")
           .Replace(R"("material":1)", R"("material":1,"mode":1)")
           .Bytes(),
       "no triangles to draw"},
      {"bad reference", Glb(good).Replace(R"("mesh":1)", R"("mesh":7)").Bytes(),
       "not valid glTF 2.0"},
      // Read in place, a misaligned accessor would be undefined behaviour (found by fuzzing).
      {"misaligned accessor",
       Glb(good).Replace(R"({"bufferView":0,)", R"({"bufferView":0,"byteOffset":1,)").Bytes(),
       "an accessor does not start on a multiple of its component size"},
  };
  for (const Case& c : cases) {
    ModelData m;
    std::string error;
    EXPECT_FALSE(ReadGlb(c.bytes.data(), c.bytes.size(), m, error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
    EXPECT_TRUE(m.primitives.empty() && m.nodes.empty()) << c.name;
  }
}

TEST(ModelReader, AFileIsLoadedOnceAndAMissingOneReportedOnce) {
  plat::SetAssetRoot(TOYHUNT_FIXTURE_DIR "/models");
  plat::log::ClearCapture();
  Model a = LoadModel("two_bone.glb");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LoadModel("two_bone.glb"), a);  // shared, not read again
  EXPECT_EQ(LoadModel("none.glb"), nullptr);
  EXPECT_EQ(LoadModel("none.glb"), nullptr);
  size_t lines = 0;
  for (const auto& line : plat::log::Captured())
    if (line.text.find("none.glb") != std::string::npos) {
      ++lines;
      EXPECT_EQ(line.text, "model none.glb: cannot read the file; drawn as a cube");
    }
  EXPECT_EQ(lines, 1u);
  // Once uploaded, the geometry goes; what posing and drawing need stays.
  ReleaseGeometry(a);
  EXPECT_TRUE(a->primitives[0].vertices.empty() && a->images[0].encoded.empty());
  EXPECT_EQ(a->primitives.size(), 2u);
  EXPECT_EQ(a->clips.size(), 5u);
  EXPECT_EQ(a->restSkin.size(), 2u);
}

}  // namespace
