"""Mesh building for tools/make_models.py: tubes along a path, ellipsoids, cones, boxes and lathes,
with materials and (for creatures) bone weights, turned into one Blender object per model.

Coordinates are Blender's: +Z up, the model's front towards -Y, its left towards +X.
"""
import math
import os

import bpy
from mathutils import Matrix, Vector

MAX_INFLUENCES = 4


class Mesh:
    def __init__(self, bones=None):
        self.verts, self.weights = [], []
        self.faces, self.face_mats, self.face_smooth = [], [], []
        self.materials, self.mat_index = [], {}
        self.bones = bones or {}  # name: (head, tail), for weights

    # ---- materials and vertices ----------------------------------------------------------------

    def material(self, name, colour, emission=None, roughness=0.8, metallic=0.0):
        if name not in self.mat_index:
            self.mat_index[name] = len(self.materials)
            self.materials.append((name, colour, emission, roughness, metallic))
        return self.mat_index[name]

    def vertex(self, p, weight=None):
        self.verts.append(tuple(p))
        self.weights.append({weight: 1.0} if isinstance(weight, str) else weight)
        return len(self.verts) - 1

    def face(self, idx, mat, smooth=True):
        self.faces.append(tuple(idx))
        self.face_mats.append(mat)
        self.face_smooth.append(smooth)

    def weigh(self, anchor, bones, blend):
        """Weights of a vertex whose skeleton point is `anchor`, among `bones` (names): bones near the
        anchor share it, so joints bend smoothly over about `blend` units."""
        if isinstance(bones, str):
            return {bones: 1.0}
        scores = []
        for b in bones:
            head, tail = self.bones[b]
            d = distance_to_segment(Vector(anchor), Vector(head), Vector(tail))
            scores.append((1.0 / (d ** 4 + blend ** 4), b))
        scores.sort(reverse=True)
        scores = scores[:MAX_INFLUENCES]
        total = sum(s for s, _ in scores)
        out = {b: s / total for s, b in scores if s / total > 0.02}
        total = sum(out.values())
        return {b: w / total for b, w in out.items()}

    # ---- shapes ---------------------------------------------------------------------------------

    def tube(self, points, radii, mat, bones=None, blend=0.08, sides=8, ref=(0, -1, 0), caps=(True, True),
             cap_length=0.5, smooth=True):
        """A tube through `points`, elliptical rings of `radii` ((side, depth) or one number) across
        the path; `ref` points the depth axis (the front of a limb). Weighted along the path."""
        pts = [Vector(p) for p in points]
        rings = []
        for i, p in enumerate(pts):
            t = tangent(pts, i)
            v = Vector(ref) - t * t.dot(Vector(ref))
            if v.length < 1e-4:
                v = Vector((0, 0, 1)) - t * t.z
            v.normalize()
            u = v.cross(t).normalized()
            rx, ry = radii[i] if isinstance(radii[i], (tuple, list)) else (radii[i], radii[i])
            w = self.weigh(p, bones, blend) if bones else None
            ring = []
            for k in range(sides):
                a = 2 * math.pi * k / sides
                ring.append(self.vertex(p + u * (rx * math.cos(a)) + v * (ry * math.sin(a)), w))
            rings.append(ring)
        for a, b in zip(rings, rings[1:]):
            for k in range(sides):
                self.face((a[k], a[(k + 1) % sides], b[(k + 1) % sides], b[k]), mat, smooth)
        for end, (ring, p, sign) in enumerate(((rings[0], pts[0], -1), (rings[-1], pts[-1], 1))):
            if not caps[end]:
                continue
            t = tangent(pts, 0 if sign < 0 else len(pts) - 1)
            r = radii[0 if sign < 0 else -1]
            r = max(r) if isinstance(r, (tuple, list)) else r
            tip = self.vertex(p + t * (sign * r * cap_length), self.weights[ring[0]])
            for k in range(sides):
                q = (ring[k], ring[(k + 1) % sides], tip) if sign > 0 else (ring[(k + 1) % sides], ring[k], tip)
                self.face(q, mat, smooth)
        return rings

    def ellipsoid(self, centre, radii, mat, weight=None, nu=12, nv=8, rot=None, shape=None, smooth=True):
        """An ellipsoid; `shape(x, y, z)` may move each unit-sphere point before scaling (a brow, a
        pointed chin); `weight` is a vertex weight dict, or a function of the final point."""
        rot = rot or Matrix.Identity(3)
        c = Vector(centre)
        rows = []
        for j in range(1, nv):
            th = math.pi * j / nv
            row = []
            for k in range(nu):
                ph = 2 * math.pi * k / nu
                s = Vector((math.sin(th) * math.cos(ph), math.sin(th) * math.sin(ph), math.cos(th)))
                if shape:
                    s = Vector(shape(s.x, s.y, s.z))
                p = c + rot @ Vector((s.x * radii[0], s.y * radii[1], s.z * radii[2]))
                row.append(self.vertex(p, weight(p) if callable(weight) else weight))
            rows.append(row)
        top = c + rot @ Vector((0, 0, radii[2] * (shape(0, 0, 1)[2] if shape else 1)))
        bottom = c + rot @ Vector((0, 0, -radii[2] * (-shape(0, 0, -1)[2] if shape else 1)))
        it = self.vertex(top, weight(top) if callable(weight) else weight)
        ib = self.vertex(bottom, weight(bottom) if callable(weight) else weight)
        for a, b in zip(rows, rows[1:]):
            for k in range(nu):
                self.face((a[k], b[k], b[(k + 1) % nu], a[(k + 1) % nu]), mat, smooth)
        for k in range(nu):
            self.face((it, rows[0][k], rows[0][(k + 1) % nu]), mat, smooth)
            self.face((ib, rows[-1][(k + 1) % nu], rows[-1][k]), mat, smooth)

    def cone(self, base, tip, radius, mat, weight=None, sides=6, smooth=True):
        b, t = Vector(base), Vector(tip)
        axis = (t - b).normalized()
        u = axis.orthogonal().normalized()
        v = axis.cross(u)
        ring = [self.vertex(b + (u * math.cos(2 * math.pi * k / sides) + v * math.sin(2 * math.pi * k / sides))
                            * radius, weight) for k in range(sides)]
        it = self.vertex(t, weight)
        ib = self.vertex(b - axis * radius * 0.5, weight)
        for k in range(sides):
            self.face((ring[k], ring[(k + 1) % sides], it), mat, smooth)
            self.face((ring[(k + 1) % sides], ring[k], ib), mat, smooth)

    def box(self, centre, size, mat, weight=None, rot=None, taper=1.0):
        """A flat-shaded box; `taper` scales its top face (a lamp shade, a stool leg)."""
        rot = rot or Matrix.Identity(3)
        c = Vector(centre)
        hx, hy, hz = (s / 2 for s in size)
        corner = {}
        for sx in (-1, 1):
            for sy in (-1, 1):
                for sz in (-1, 1):
                    f = taper if sz > 0 else 1.0
                    corner[(sx, sy, sz)] = c + rot @ Vector((sx * hx * f, sy * hy * f, sz * hz))
        quads = [((-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)), ((-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)),
                 ((-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)), ((1, 1, -1), (-1, 1, -1), (-1, 1, 1), (1, 1, 1)),
                 ((-1, 1, -1), (-1, -1, -1), (-1, -1, 1), (-1, 1, 1)), ((1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1))]
        for q in quads:
            self.face([self.vertex(corner[k], weight) for k in q], mat, smooth=False)

    def lathe(self, centre, profile, mat, sides=16, weight=None, smooth=True, rot=None):
        """A surface of revolution about the local Z axis: `profile` is (radius, height) from bottom
        to top; a zero radius closes the end."""
        rot = rot or Matrix.Identity(3)
        c = Vector(centre)
        rows = []
        for r, z in profile:
            if r <= 1e-6:
                rows.append([self.vertex(c + rot @ Vector((0, 0, z)), weight)])
                continue
            rows.append([self.vertex(c + rot @ Vector((r * math.cos(2 * math.pi * k / sides),
                                                       r * math.sin(2 * math.pi * k / sides), z)), weight)
                         for k in range(sides)])
        for a, b in zip(rows, rows[1:]):
            for k in range(sides):
                k1 = (k + 1) % sides
                if len(a) == 1:
                    self.face((a[0], b[k1], b[k]), mat, smooth)
                elif len(b) == 1:
                    self.face((a[k], a[k1], b[0]), mat, smooth)
                else:
                    self.face((a[k], a[k1], b[k1], b[k]), mat, smooth)

    def cylinder(self, base, top, radius, mat, sides=12, weight=None, smooth=True):
        """A closed cylinder between two points (round sides smooth, flat caps by closing rows)."""
        b, t = Vector(base), Vector(top)
        h = (t - b).length
        rot = (t - b).to_track_quat("Z", "Y").to_matrix()
        self.lathe(b, [(0, 0), (radius, 0), (radius, 0), (radius, h), (radius, h), (0, h)], mat, sides, weight,
                   smooth, rot)


def tangent(pts, i):
    a = pts[max(i - 1, 0)]
    b = pts[min(i + 1, len(pts) - 1)]
    return (b - a).normalized()


def distance_to_segment(p, a, b):
    ab = b - a
    t = max(0.0, min(1.0, (p - a).dot(ab) / max(ab.length_squared, 1e-12)))
    return (p - (a + ab * t)).length


# ---- Blender objects ------------------------------------------------------------------------------

def blender_material(name, colour, emission, roughness, metallic):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.use_backface_culling = True  # closed meshes: exported as single-sided
    bsdf = m.node_tree.nodes["Principled BSDF"]
    rgb = hex_colour(colour)
    bsdf.inputs["Base Color"].default_value = rgb + (1.0,)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    if emission:
        bsdf.inputs["Emission"].default_value = hex_colour(emission) + (1.0,)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    m.diffuse_color = rgb + (1.0,)
    return m


def hex_colour(h):
    """sRGB "#RRGGBB" to Blender's linear floats (the exporter writes linear factors)."""
    def lin(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return tuple(lin(int(h[i:i + 2], 16) / 255.0) for i in (1, 3, 5))


def to_object(name, mesh, armature):
    """One Blender object. Every material that does not glow becomes one white "paint" material
    with the colours in the vertices, so a model draws in as few pieces as it has glowing
    materials plus one."""
    data = bpy.data.meshes.new(name)
    data.from_pydata(mesh.verts, [], mesh.faces)
    slots, slot_of = [("paint", "#FFFFFF", None, 0.6, 0.0)], {}
    for i, m in enumerate(mesh.materials):
        if m[2]:
            slot_of[i] = len(slots)
            slots.append(m)
        else:
            slot_of[i] = 0
    for m in slots:
        data.materials.append(blender_material(*m))
    data.polygons.foreach_set("material_index", [slot_of[k] for k in mesh.face_mats])
    data.polygons.foreach_set("use_smooth", mesh.face_smooth)
    colours = data.color_attributes.new("Col", "FLOAT_COLOR", "CORNER")
    for poly, k in zip(data.polygons, mesh.face_mats):
        rgb = hex_colour(mesh.materials[k][1]) + (1.0,) if slot_of[k] == 0 else (1.0, 1.0, 1.0, 1.0)
        for li in poly.loop_indices:
            colours.data[li].color = rgb
    data.validate()
    data.update()
    ob = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(ob)
    if armature is not None:
        groups = {}
        for i, w in enumerate(mesh.weights):
            for bone, value in (w or {}).items():
                if bone not in groups:
                    groups[bone] = ob.vertex_groups.new(name=bone)
                groups[bone].add([i], value, "REPLACE")
        ob.parent = armature
        mod = ob.modifiers.new("Skin", "ARMATURE")
        mod.object = armature
    return ob


def triangles(ob):
    return sum(len(p.vertices) - 2 for p in ob.data.polygons)


# ---- previews -------------------------------------------------------------------------------------

def preview_setup(target, height, distance, yaw_degrees):
    scene = bpy.context.scene
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "MATERIAL"
    scene.display.shading.show_shadows = True
    scene.display.shading.show_cavity = True
    scene.render.resolution_x, scene.render.resolution_y = 480, 600
    scene.render.image_settings.file_format = "PNG"
    world = bpy.data.worlds.new("Preview")
    world.color = (0.25, 0.25, 0.28)
    scene.world = world
    cam = bpy.data.objects.new("PreviewCamera", bpy.data.cameras.new("PreviewCamera"))
    scene.collection.objects.link(cam)
    yaw = math.radians(yaw_degrees)
    look = Vector(target)
    eye = Vector((look.x + distance * math.sin(yaw), look.y - distance * math.cos(yaw), height * 0.6))
    cam.location = eye
    cam.rotation_euler = (look - eye).to_track_quat("-Z", "Y").to_euler()
    cam.data.lens = 50
    scene.camera = cam


def render(path):
    bpy.context.scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


def preview_creature(folder, name, arm, body, clips):
    os.makedirs(folder, exist_ok=True)
    h = max(v.co.z for v in body.data.vertices)
    size = max(h, 2 * max(abs(v.co.x) for v in body.data.vertices))
    preview_setup((0, 0, h * 0.5), h, size * 2.4, 35)
    scene = bpy.context.scene
    for clip, frames in clips.items():
        arm.animation_data.action = bpy.data.actions[clip]
        for f in sorted({0, frames // 4, frames // 2}):
            scene.frame_set(f)
            render(os.path.join(folder, "%s_%s_%02d.png" % (name, clip, f)))
    arm.animation_data.action = bpy.data.actions["scream"]
    for f in (clips["scream"] // 6, clips["scream"] // 2):
        scene.frame_set(f)
        face = posed_centre(body, "eye")
        preview_setup((face.x, face.y, face.z - 0.05), (face.z - 0.05) / 0.6, 1.2, 20)
        render(os.path.join(folder, "%s_face%02d.png" % (name, f)))
    for yaw in (90, 180):
        preview_setup((0, 0, h * 0.5), h, size * 2.4, yaw)
        arm.animation_data.action = bpy.data.actions["idle"]
        scene.frame_set(0)
        render(os.path.join(folder, "%s_side%d.png" % (name, yaw)))


def posed_centre(body, material):
    """Centre of the faces of one material, as the current frame poses them."""
    depsgraph = bpy.context.evaluated_depsgraph_get()
    posed = body.evaluated_get(depsgraph).to_mesh()
    index = [m.name for m in body.data.materials].index(material)
    pts = [posed.vertices[v].co for p in posed.polygons if p.material_index == index for v in p.vertices]
    centre = sum(pts, Vector()) / len(pts)
    body.evaluated_get(depsgraph).to_mesh_clear()
    return centre


def preview_static(folder, name, body):
    os.makedirs(folder, exist_ok=True)
    zs = [v.co.z for v in body.data.vertices]
    span = max(max(abs(v.co.x) for v in body.data.vertices), max(abs(v.co.y) for v in body.data.vertices),
               max(zs) / 2)
    preview_setup((0, 0, max(zs) * 0.45), max(zs) + span, span * 5 + 0.5, 30)
    render(os.path.join(folder, "%s.png" % name))
