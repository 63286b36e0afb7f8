// Model files as exporters write them, and the malformed ones the reader must refuse.
#include "platform/render/obj_model.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using plat::render::Model;
using plat::render::ReadObj;

TEST(ObjModel, ReadsPolygonsAsFansWithTheirOwnOrFaceNormals) {
  std::istringstream in(R"(# a unit quad and a triangle
mtllib x.mtl
o Quad
v 0 0 0
v 1 0 0
v 1 0 1
v 0 0 1
vt 0 0
vt 1 1
vn 0 1 0
usemtl wood
s off
f 1/1/1 2/2/1 3//1 4/1/1
f -4 -2 -3
)");
  Model m;
  std::string error;
  ASSERT_TRUE(ReadObj(in, m, error)) << error;
  ASSERT_EQ(m.vertices.size(), 7u);
  // The quad as two triangles (0 1 2, 0 2 3), then the triangle.
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
  EXPECT_FLOAT_EQ(m.vertices[1].u, 1);
  EXPECT_FLOAT_EQ(m.vertices[1].v, 1);
  EXPECT_FLOAT_EQ(m.vertices[2].ny, 1);
  // Negative indices count back: -4 is vertex 1, -2 vertex 3, -3 vertex 2; its normal is the
  // face's own, by the right-hand rule over corners 1, 3, 2: straight up.
  EXPECT_FLOAT_EQ(m.vertices[5].px, 1);
  EXPECT_FLOAT_EQ(m.vertices[5].pz, 1);
  EXPECT_NEAR(m.vertices[4].ny, 1, 1e-6);
}

TEST(ObjModel, RefusesMalformedFilesWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3: bad face corner \"3\""},
      {"v 0 0\n", "line 1: expected three numbers"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "line 4: a face needs three corners"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/x 2 3\n", "line 4: bad face corner \"1/x\""},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "line 4: bad face corner \"0\""},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2 3\n", "line 4: bad face corner \"1/1\""},  // no vt yet
      {"v 0 0 0\nv nan 0 0\n", "line 2: expected three numbers"},
      {"# nothing\n", "line 1: no faces"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    Model m;
    std::string error;
    EXPECT_FALSE(ReadObj(in, m, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(m.vertices.empty() && m.indices.empty());
  }
}

}  // namespace
