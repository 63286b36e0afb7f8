/*
 * Reads Wavefront OBJ text line by line into one indexed triangle list. Positions, normals and
 * texture coordinates gather in separate lists, and each face resolves its corners against what
 * has been read so far, so elements must come before the faces that use them. Each face adds its
 * own vertices, which lets neighbouring faces keep different normals at the same place.
 */
#include "platform/render/obj_model.h"

#include <array>
#include <cmath>
#include <sstream>

namespace plat::render {
namespace {

struct Corner {
  long v = 0, t = 0, n = 0;  // 1-based after resolving; 0: absent
};

// "7", "7/2", "7//3", "7/2/3"; negative numbers count back from the latest element.
bool ParseCorner(const std::string& s, size_t nv, size_t nt, size_t nn, Corner& c) {
  std::array<long, 3> idx{0, 0, 0};
  std::array<size_t, 3> counts{nv, nt, nn};
  size_t field = 0, start = 0;
  // Runs one step past the end so that the last field is closed like the others. "7//3" gives 7,
  // 0, 3: the empty middle field stays 0, meaning absent.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '/') continue;
    if (field > 2) return false;
    std::string part = s.substr(start, i - start);
    if (!part.empty()) {
      char* end = nullptr;
      // Rejects trailing characters and zero, since OBJ counts from 1.
      long k = std::strtol(part.c_str(), &end, 10);
      if (*end != '\0' || k == 0) return false;
      // With 10 elements read, -1 becomes 10 and -10 becomes 1, while -11 becomes 0 and fails the
      // range check below.
      if (k < 0) k += static_cast<long>(counts[field]) + 1;
      if (k < 1 || k > static_cast<long>(counts[field])) return false;
      idx[field] = k;
    } else if (field == 0) {
      return false;
    }
    ++field;
    start = i + 1;
  }
  c = {idx[0], idx[1], idx[2]};
  return true;
}

}  // namespace

bool ReadObj(std::istream& in, Model& out, std::string& error) {
  out = Model();
  std::vector<std::array<float, 3>> pos, nor;
  std::vector<std::array<float, 2>> uv;
  std::string line;
  int lineNo = 0;
  // Also empties `out`, so faces read before the bad line do not reach the caller.
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    out = Model();
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    if (!(ls >> tag) || tag[0] == '#') continue;
    if (tag == "v" || tag == "vn") {
      std::array<float, 3> p{};
      if (!(ls >> p[0] >> p[1] >> p[2]) || !std::isfinite(p[0] + p[1] + p[2]))
        return fail("expected three numbers");
      (tag == "v" ? pos : nor).push_back(p);
    } else if (tag == "vt") {
      std::array<float, 2> t{};
      if (!(ls >> t[0] >> t[1]) || !std::isfinite(t[0] + t[1])) return fail("expected two numbers");
      uv.push_back(t);
    } else if (tag == "f") {
      std::vector<Corner> corners;
      std::string word;
      while (ls >> word) {
        Corner c;
        if (!ParseCorner(word, pos.size(), uv.size(), nor.size(), c))
          return fail("bad face corner \"" + word + "\"");
        corners.push_back(c);
      }
      if (corners.size() < 3) return fail("a face needs three corners");
      // The subtraction is in range because ParseCorner accepts a position only from 1 to the
      // current count, and requires one.
      auto P = [&](const Corner& c) { return pos[static_cast<size_t>(c.v - 1)]; };
      // The face normal, for corners that bring none (Newell's method copes with any polygon).
      std::array<float, 3> fn{0, 0, 0};
      // Sums over each edge, the last one closing the polygon. A unit square in the xy plane,
      // listed counter-clockwise from the origin, gives (0, 0, 2), which normalises to +z.
      for (size_t i = 0; i < corners.size(); ++i) {
        auto a = P(corners[i]), b = P(corners[(i + 1) % corners.size()]);
        fn[0] += (a[1] - b[1]) * (a[2] + b[2]);
        fn[1] += (a[2] - b[2]) * (a[0] + b[0]);
        fn[2] += (a[0] - b[0]) * (a[1] + b[1]);
      }
      float len = std::sqrt(fn[0] * fn[0] + fn[1] * fn[1] + fn[2] * fn[2]);
      // A face without area keeps a zero normal instead of dividing by zero.
      if (len > 0)
        for (float& x : fn) x /= len;
      uint32_t base = static_cast<uint32_t>(out.vertices.size());
      for (const Corner& c : corners) {
        auto p = P(c);
        auto n = c.n ? nor[static_cast<size_t>(c.n - 1)] : fn;
        std::array<float, 2> t =
            c.t ? uv[static_cast<size_t>(c.t - 1)] : std::array<float, 2>{0, 0};
        out.vertices.push_back({p[0], p[1], p[2], n[0], n[1], n[2], t[0], t[1]});
      }
      // Fans out from the first corner: five corners give (0,1,2), (0,2,3) and (0,3,4). That
      // covers convex polygons correctly.
      for (uint32_t i = 1; i + 1 < corners.size(); ++i)
        for (uint32_t k : {0u, i, i + 1}) out.indices.push_back(base + k);
    }
    // Other lines (o, g, s, usemtl, mtllib, l, p) do not change the shape we draw.
  }
  if (out.indices.empty()) return fail("no faces");
  return true;
}

}  // namespace plat::render
