// Simple model files: Wavefront OBJ with positions, optional texture coordinates and normals, and
// polygon faces (split into fans). Materials, groups and smoothing lines are ignored. Faces without
// normals get their face's normal.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace plat::render {

struct ModelVertex {
  float px, py, pz, nx, ny, nz, u, v;
};

struct Model {
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
};

// False with an error ("line N: ...") for a malformed file; `out` is then left empty.
bool ReadObj(std::istream& in, Model& out, std::string& error);

}  // namespace plat::render
