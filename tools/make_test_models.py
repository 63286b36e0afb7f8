#!/usr/bin/env python3
"""Writes the tiny glTF binary fixtures of the model reader's tests (stdlib only):
tests/fixtures/models/two_bone.glb, a strip skinned to two joints with a textured triangle on the
upper joint, and clips "bend", "idle", "walk", "run" and "scream" whose values the tests know;
and, with --rig48 FILE, a column skinned to a chain of 48 joints (the most a skin may have) with
the four creature clips keyed on every joint at 24 frames a second, as Blender exports them, for
bench/model_bench.cpp (the build makes that one). Run it after changing this file; two_bone.glb is
committed."""
import json
import math
import struct
import sys
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "tests" / "fixtures" / "models"


def png(width, height, rgba_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(row) for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Glb:
    def __init__(self):
        self.bin = bytearray()
        self.gltf = {"asset": {"version": "2.0", "generator": "make_test_models.py"},
                     "buffers": [{}], "bufferViews": [], "accessors": []}

    def view(self, data):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.gltf["bufferViews"].append({"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)})
        self.bin += data
        return len(self.gltf["bufferViews"]) - 1

    def accessor(self, kind, values, fmt="f", component=5126, minmax=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = [x for v in values for x in (v if isinstance(v, (list, tuple)) else [v])]
        acc = {"bufferView": self.view(struct.pack("<%d%s" % (len(flat), fmt), *flat)),
               "componentType": component, "count": len(flat) // width, "type": kind}
        if minmax:
            acc["min"] = [min(flat[i::width]) for i in range(width)]
            acc["max"] = [max(flat[i::width]) for i in range(width)]
        self.gltf["accessors"].append(acc)
        return len(self.gltf["accessors"]) - 1

    def write(self, path):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.gltf["buffers"][0]["byteLength"] = len(self.bin)
        text = json.dumps(self.gltf, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(self.bin), 0x004E4942) + self.bin
        path.write_bytes(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)


def quat_z(deg):
    h = math.radians(deg) / 2
    return [0, 0, math.sin(h), math.cos(h)]


def quat_x(deg):
    h = math.radians(deg) / 2
    return [math.sin(h), 0, 0, math.cos(h)]


def channel(g, anim, node, path, times, values, interpolation="LINEAR"):
    kind = "VEC4" if path == "rotation" else "VEC3"
    anim["samplers"].append({"input": g.accessor("SCALAR", times, minmax=True),
                             "output": g.accessor(kind, values), "interpolation": interpolation})
    anim["channels"].append({"sampler": len(anim["samplers"]) - 1, "target": {"node": node, "path": path}})


def two_bone():
    g = Glb()
    strip = [(-0.1, 0, 0), (0.1, 0, 0), (-0.1, 2, 0), (0.1, 2, 0)]
    skinned = {"POSITION": g.accessor("VEC3", strip, minmax=True),
               "NORMAL": g.accessor("VEC3", [(0, 0, 1)] * 4),
               "JOINTS_0": g.accessor("VEC4", [(0, 0, 0, 0)] * 2 + [(1, 0, 0, 0)] * 2, "B", 5121),
               # Unnormalised on purpose: the reader normalises weights.
               "WEIGHTS_0": g.accessor("VEC4", [(2, 0, 0, 0)] * 2 + [(0.5, 0, 0, 0)] * 2)}
    tri = {"POSITION": g.accessor("VEC3", [(0, 0, 0), (0.2, 0, 0), (0, 0.2, 0)], minmax=True),
           "TEXCOORD_0": g.accessor("VEC2", [(0, 0), (1, 0), (0, 1)])}
    image = png(2, 2, [[255, 0, 0, 255, 0, 255, 0, 255], [0, 0, 255, 255, 255, 255, 255, 255]])
    g.gltf.update({
        "scene": 0,
        "scenes": [{"nodes": [0, 2]}],
        "nodes": [{"name": "root", "children": [1]},
                  {"name": "tip", "translation": [0, 1, 0], "children": [3]},
                  {"name": "strip", "mesh": 0, "skin": 0},
                  {"name": "badge", "mesh": 1, "translation": [0.5, 0, 0]}],
        "meshes": [{"primitives": [{"attributes": skinned, "material": 0,
                                    "indices": g.accessor("SCALAR", [0, 1, 2, 1, 3, 2], "H", 5123)}]},
                   {"primitives": [{"attributes": tri, "material": 1}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.25, 0.25, 0.25, 1]},
                       "emissiveFactor": [1, 0, 0]},
                      {"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
        "images": [{"bufferView": g.view(image), "mimeType": "image/png"}],
        "textures": [{"source": 0}],
        "skins": [{"joints": [0, 1], "inverseBindMatrices": g.accessor(
            "MAT4", [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
                     [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1]])}],
        "animations": [],
    })
    clips = g.gltf["animations"]
    bend = {"name": "bend", "samplers": [], "channels": []}
    channel(g, bend, 1, "rotation", [0, 1], [quat_z(0), quat_z(90)])
    channel(g, bend, 0, "translation", [0, 2], [(0, 0, 0), (2, 0, 0)])
    idle = {"name": "idle", "samplers": [], "channels": []}
    channel(g, idle, 0, "translation", [0, 1], [(0, 0, 0), (0, 0.5, 0)], "STEP")
    walk = {"name": "walk", "samplers": [], "channels": []}
    channel(g, walk, 1, "rotation", [0, 0.5, 1], [quat_x(0), quat_x(30), quat_x(0)])
    run = {"name": "run", "samplers": [], "channels": []}
    channel(g, run, 1, "rotation", [0, 0.25, 0.5], [quat_x(0), quat_x(60), quat_x(0)])
    # Cubic spline keys: in-tangent, value, out-tangent each; flat tangents.
    scream = {"name": "scream", "samplers": [], "channels": []}
    zero = [0, 0, 0, 0]
    channel(g, scream, 1, "rotation", [0, 0.5], [zero, quat_z(0), zero, zero, quat_z(90), zero],
            "CUBICSPLINE")
    clips += [bend, idle, walk, run, scream]
    g.write(OUT / "two_bone.glb")


def rig48(path):
    g = Glb()
    joints, ring = 48, 8
    positions, weights, joint_ids, indices = [], [], [], []
    for r in range(joints + 1):
        for k in range(ring):
            a = 2 * math.pi * k / ring
            positions.append((0.2 * math.cos(a), r * 0.05, 0.2 * math.sin(a)))
            lower = min(r, joints - 1)
            joint_ids.append((lower, max(lower - 1, 0), 0, 0))
            weights.append((0.7, 0.3, 0, 0))
    for r in range(joints):
        for k in range(ring):
            a, b = r * ring + k, r * ring + (k + 1) % ring
            indices += [a, b, a + ring, b, b + ring, a + ring]
    attributes = {"POSITION": g.accessor("VEC3", positions, minmax=True),
                  "NORMAL": g.accessor("VEC3", [(1, 0, 0)] * len(positions)),
                  "JOINTS_0": g.accessor("VEC4", joint_ids, "B", 5121),
                  "WEIGHTS_0": g.accessor("VEC4", weights)}
    nodes = [{"name": "j%d" % i, "translation": [0, 0.05 if i else 0, 0]} for i in range(joints)]
    for i in range(joints - 1):
        nodes[i]["children"] = [i + 1]
    nodes.append({"name": "column", "mesh": 0, "skin": 0})
    inverse = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.05 * i, 0, 1] for i in range(joints)]
    g.gltf.update({"scene": 0, "scenes": [{"nodes": [0, joints]}], "nodes": nodes,
                   "meshes": [{"primitives": [{"attributes": attributes,
                                               "indices": g.accessor("SCALAR", indices, "H", 5123)}]}],
                   "skins": [{"joints": list(range(joints)), "inverseBindMatrices": g.accessor("MAT4", inverse)}],
                   "animations": []})
    for name, seconds, swing in (("idle", 2, 3), ("walk", 1, 12), ("run", 0.6, 20), ("scream", 1.2, 30)):
        clip = {"name": name, "samplers": [], "channels": []}
        frames = int(seconds * 24) + 1
        times = [f / 24 for f in range(frames)]
        for j in range(joints):
            turn = [quat_z(swing * math.sin(2 * math.pi * t / seconds + j * 0.2)) for t in times]
            channel(g, clip, j, "rotation", times, turn)
            channel(g, clip, j, "translation", times, [(0, 0.05 if j else 0, 0)] * frames)
            channel(g, clip, j, "scale", times, [(1, 1, 1)] * frames)
        g.gltf["animations"].append(clip)
    g.write(path)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--rig48":
        rig48(Path(sys.argv[2]))
    else:
        OUT.mkdir(parents=True, exist_ok=True)
        two_bone()
