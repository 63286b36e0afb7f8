// The shared crowd benchmark world (a floor, boxes, waypoints, spawn points, the player's circle
// and the creature rules), read from the shared folder beside the clone, or from the copy
// committed in bench/ when that is absent.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/value.h"
#include "platform/nav/nav.h"

namespace bench {

struct CrowdWorld {
  float floorX = 0, floorZ = 0, floorY = 0;
  plat::Vec3 boxSize;
  std::vector<plat::Vec3> boxes, waypoints, spawns;
  float playerRadius = 0, playerSpeed = 0;
  float creatureSpeed = 0;
  int warmupFrames = 0, timedFrames = 0;
  double dt = 0;
  std::string source;  // the file it came from
};

inline plat::Vec3 ToVec3(const plat::Value& v) {
  const auto& a = v.AsArray();
  return {static_cast<float>(a.at(0).AsNumber()), static_cast<float>(a.at(1).AsNumber()),
          static_cast<float>(a.at(2).AsNumber())};
}

inline std::vector<plat::Vec3> ToPoints(const plat::Value* v) {
  std::vector<plat::Vec3> points;
  if (v && v->IsArray())
    for (const plat::Value& p : v->AsArray()) points.push_back(ToVec3(p));
  return points;
}

inline double Number(const plat::Value& object, const char* key) {
  const plat::Value* v = object.Find(key);
  return v && v->IsNumber() ? v->AsNumber() : 0;
}

// False when neither file reads; error says why.
inline bool LoadCrowdWorld(CrowdWorld& world, std::string& error) {
  namespace fs = std::filesystem;
  fs::path file = fs::path(TOYHUNT_SOURCE_DIR) / ".." / "shared" / "bench" / "crowd_world.json";
  if (!fs::exists(file)) file = fs::path(TOYHUNT_SOURCE_DIR) / "bench" / "crowd_world.json";
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  plat::Value root;
  if (!plat::Value::FromJson(text, root, error)) {
    error = file.string() + ": " + error;
    return false;
  }
  world.source = file.lexically_normal().string();
  const plat::Value empty = plat::Value::Object{};
  const plat::Value* floor = root.Find("floor");
  if (floor && floor->Find("size")) {
    const plat::Vec3 size = ToVec3(plat::Value::Array{floor->Find("size")->AsArray().at(0), 0,
                                                      floor->Find("size")->AsArray().at(1)});
    world.floorX = size.x;
    world.floorZ = size.z;
    world.floorY = static_cast<float>(Number(*floor, "y"));
  }
  if (const plat::Value* size = root.Find("boxSize")) world.boxSize = ToVec3(*size);
  world.boxes = ToPoints(root.Find("boxes"));
  world.waypoints = ToPoints(root.Find("waypoints"));
  world.spawns = ToPoints(root.Find("spawns"));
  const plat::Value* player = root.Find("player");
  world.playerRadius = static_cast<float>(Number(player ? *player : empty, "radius"));
  world.playerSpeed = static_cast<float>(Number(player ? *player : empty, "speed"));
  const plat::Value* creature = root.Find("creature");
  world.creatureSpeed = static_cast<float>(Number(creature ? *creature : empty, "speed"));
  const plat::Value* frames = root.Find("frames");
  world.warmupFrames = static_cast<int>(Number(frames ? *frames : empty, "warmup"));
  world.timedFrames = static_cast<int>(Number(frames ? *frames : empty, "timed"));
  world.dt = Number(frames ? *frames : empty, "dt");
  return true;
}

// The floor (a slab whose top is at floorY) and the boxes as navigation geometry.
inline void AddCrowdGeometry(plat::Engine& e, const CrowdWorld& world) {
  auto& floor = e.CreateObject("Floor");
  floor.SetPosition({0, world.floorY - 0.1f, 0});
  floor.Add<plat::nav::NavSurface>().size = {world.floorX, 0.2f, world.floorZ};
  for (const plat::Vec3& at : world.boxes) {
    auto& box = e.CreateObject("Box");
    box.SetPosition(at);
    box.Add<plat::nav::NavObstacle>().size = world.boxSize;
  }
}

}  // namespace bench
