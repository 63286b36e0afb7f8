"""The two creatures for tools/make_models.py: skeletons, bodies and clips ("idle", "walk", "run",
"scream", all in place: no clip moves the root).

Blender axes: +Z up, front -Y, the creature's left +X. Joint angles are in degrees about those axes
at the bone's rest pose: +X bends an upward bone forward and swings a hanging bone back.
"""
import math

import bpy
from mathutils import Euler, Matrix, Vector

from model_shapes import Mesh

FPS = 30
SIDES = (("L", 1), ("R", -1))

SKIN = ("skin", "#24202A", None, 0.55)
CLAW = ("claw", "#4A4238", None, 0.4)
TOOTH = ("tooth", "#8E8470", None, 0.3)
MOUTH = ("mouth", "#3A0608", None, 0.9)


def smooth(a, b, x):
    x = max(0.0, min(1.0, (x - a) / (b - a)))
    return x * x * (3 - 2 * x)


def curve(t, keys):
    """Eased value at time t through (time, value) keys; held before the first and after the last."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            return v0 + (v1 - v0) * smooth(t0, t1, t)
    return keys[-1][1]


def add(pose, bone, rx=0.0, ry=0.0, rz=0.0):
    x, y, z = pose.get(bone, (0.0, 0.0, 0.0))
    pose[bone] = (x + rx, y + ry, z + rz)


class Creature:
    """A rigged figure: subclasses give the joint points, the radii and the gait."""
    name = ""
    fingers = 3
    walk_period, run_period = 1.2, 0.7
    # Ground speed (units per second at rate 1) each locomotion clip's feet were laid down for:
    # step length is about 2 * leg * sin(thigh swing), two steps a cycle.
    walk_speed, run_speed = 1.5, 3.5
    scream_length = 2.0

    def clip_lengths(self):
        return {"idle": 90, "walk": round(self.walk_period * FPS), "run": round(self.run_period * FPS),
                "scream": round(self.scream_length * FPS)}

    # ---- skeleton -------------------------------------------------------------------------------

    def bones(self):
        """name: (head, tail, parent)."""
        j = self.joints()
        b = {"root": ((0, 0, 0), (0, 0, 0.3), None),
             "hips": (j["hips"], j["waist"], "root"),
             "spine": (j["waist"], j["chest"], "hips"),
             "chest": (j["chest"], j["neck"], "spine"),
             "neck": (j["neck"], j["skull"], "chest"),
             "head": (j["skull"], j["crown"], "neck"),
             "jaw": (j["jaw"], j["chin"], "head")}
        for side, s in SIDES:
            def m(p):
                return (p[0] * s, p[1], p[2])
            b["clavicle." + side] = (m(j["clavicle"]), m(j["shoulder"]), "chest")
            b["upperarm." + side] = (m(j["shoulder"]), m(j["elbow"]), "clavicle." + side)
            b["forearm." + side] = (m(j["elbow"]), m(j["wrist"]), "upperarm." + side)
            b["hand." + side] = (m(j["wrist"]), m(j["knuckles"]), "forearm." + side)
            for k, (mid, tip) in enumerate(self.finger_points()):
                b["finger%d.%s" % (k, side)] = (m(self.finger_base(k)), m(mid), "hand." + side)
                b["fingertip%d.%s" % (k, side)] = (m(mid), m(tip), "finger%d.%s" % (k, side))
            b["thigh." + side] = (m(j["hip"]), m(j["knee"]), "hips")
            b["shin." + side] = (m(j["knee"]), m(j["ankle"]), "thigh." + side)
            b["foot." + side] = (m(j["ankle"]), m(j["ball"]), "shin." + side)
            b["toe." + side] = (m(j["ball"]), m(j["toe"]), "foot." + side)
        return b

    def finger_base(self, k):
        x, y, z = self.joints()["knuckles"]
        return (x + (k - 1) * self.finger_spread, y - 0.012 * abs(k - 1), z)

    def finger_points(self):
        """(middle joint, tip) of each finger (left hand), curling slightly forward."""
        out = []
        d = Vector(self.joints()["knuckles"]) - Vector(self.joints()["wrist"])
        d.normalize()
        for k in range(self.fingers):
            base = Vector(self.finger_base(k))
            spread = Vector(((k - 1) * 0.25, -0.15, 0))
            a = (d + spread).normalized()
            mid = base + a * self.finger_length[0]
            b = (a + Vector((0, -0.35, 0))).normalized()
            out.append((tuple(mid), tuple(mid + b * self.finger_length[1])))
        return out

    # ---- body -----------------------------------------------------------------------------------

    def body(self):
        bones = {n: (h, t) for n, (h, t, _) in self.bones().items()}
        mesh = Mesh(bones)
        skin = mesh.material(*SKIN)
        self.torso(mesh, skin)
        self.head(mesh, skin)
        for side, s in SIDES:
            self.arm(mesh, skin, side, s)
            self.leg(mesh, skin, side, s)
        return mesh

    def torso(self, mesh, skin):
        j = self.joints()
        pts, radii = self.torso_profile()
        mesh.tube(pts, radii, skin, ["hips", "spine", "chest", "neck"], blend=0.1, sides=12)
        neck = [j["neck"], lerp(j["neck"], j["skull"], 0.5), j["skull"]]
        mesh.tube(neck, [self.neck_radius * 1.3, self.neck_radius, self.neck_radius * 1.1], skin,
                  ["chest", "neck", "head"], blend=0.05, sides=8)

    def head(self, mesh, skin):
        j = self.joints()
        claw = mesh.material(*CLAW)
        tooth = mesh.material(*TOOTH)
        mouth = mesh.material(*MOUTH)
        eye = mesh.material("eye", "#FF3A1E", self.eye_glow, 0.2)
        socket = mesh.material("socket", "#050405", None, 0.9)
        skull, crown = Vector(j["skull"]), Vector(j["crown"])
        rot = self.head_frame((crown - skull).normalized())
        centre = skull + (crown - skull) * 0.5
        r = self.skull_radii
        mesh.ellipsoid(centre, r, skin, "head", nu=14, nv=10, rot=rot, shape=self.skull_shape)
        for k, (ex, ez, size) in enumerate(self.eyes):
            for s in (1, -1):
                p = centre + rot @ Vector((s * ex, -r[1] * 0.82, ez))
                mesh.ellipsoid(p + rot @ Vector((0, 0.01, 0)), (size * 1.7, size * 0.8, size * 1.4), socket, "head",
                               nu=8, nv=5)
                mesh.ellipsoid(p, (size, size * 0.6, size * 0.8), eye, "head", nu=8, nv=5)
        # The mouth: a dark red hollow under the eyes that the open jaw shows, teeth on both jaws.
        front = centre + rot @ Vector((0, -r[1] * 0.55, -r[2] * 0.55))
        mesh.ellipsoid(front, (r[0] * 0.7, r[1] * 0.55, r[2] * 0.25), mouth, "head", nu=10, nv=6)
        jaw, chin = Vector(j["jaw"]), Vector(j["chin"])
        jrot = (chin - jaw).to_track_quat("Y", "Z").to_matrix()
        length = (chin - jaw).length
        mesh.ellipsoid(jaw + (chin - jaw) * 0.55, (r[0] * 0.7, length * 0.6, r[2] * 0.18), skin, "jaw", nu=10,
                       nv=6, rot=jrot)
        for k in range(self.teeth):
            a = (k + 0.5) / self.teeth - 0.5
            top = front + rot @ Vector((a * r[0] * 1.2, -r[1] * 0.42 * math.cos(a * 2.2), -r[2] * 0.05))
            mesh.cone(top, top + rot @ Vector((0, -0.004, -self.tooth_length)), 0.008, tooth, "head", sides=4)
            low = jaw + (chin - jaw) * (0.55 + 0.4 * math.cos(a * 2.5)) + jrot @ Vector((a * r[0] * 1.1, 0, 0))
            mesh.cone(low, low + Vector((0, 0, self.tooth_length * 0.8)), 0.007, tooth, "jaw", sides=4)
        self.head_extras(mesh, claw, centre, rot)

    def head_extras(self, mesh, claw, centre, rot):
        pass

    @staticmethod
    def head_frame(axis):
        """The skull's axes: X across, -Y where the face looks, Z up through the crown (the head
        bone points up it)."""
        up = axis
        front = Vector((0, -1, 0))
        front = (front - up * front.dot(up)).normalized()
        y = -front
        return Matrix((y.cross(up), y, up)).transposed()

    def arm(self, mesh, skin, side, s):
        j = {k: mirror(v, s) for k, v in self.joints().items()}
        r = self.arm_radii
        pts = [j["clavicle"], j["shoulder"], lerp(j["shoulder"], j["elbow"], 0.5), j["elbow"],
               lerp(j["elbow"], j["wrist"], 0.5), j["wrist"]]
        arm_bones = ["chest", "clavicle." + side, "upperarm." + side, "forearm." + side, "hand." + side]
        mesh.tube(pts, r, skin, arm_bones, blend=0.06, sides=8, caps=(True, False))
        mesh.ellipsoid(j["shoulder"], (r[1] * 1.25, r[1] * 1.15, r[1] * 1.2), skin,
                       lambda p: mesh.weigh(p, arm_bones[1:3], 0.05), nu=8, nv=6)
        palm = [j["wrist"], lerp(j["wrist"], j["knuckles"], 0.5), j["knuckles"]]
        mesh.tube(palm, [(r[-1] * 1.2, r[-1] * 0.8), (r[-1] * 1.6, r[-1] * 0.6), (r[-1] * 1.5, r[-1] * 0.55)],
                  skin, ["forearm." + side, "hand." + side], blend=0.03, sides=8, ref=(-s, 0, 0))
        claw = mesh.material(*CLAW)
        for k, (mid, tip) in enumerate(self.finger_points()):
            base, mid, tip = mirror(self.finger_base(k), s), mirror(mid, s), mirror(tip, s)
            f = ["hand." + side, "finger%d.%s" % (k, side), "fingertip%d.%s" % (k, side)]
            fr = self.finger_radius
            mesh.tube([base, lerp(base, mid, 0.5), mid, lerp(mid, tip, 0.6), tip], [fr, fr * 0.9, fr, fr * 0.8, fr * 0.7],
                      skin, f, blend=0.02, sides=5)
            d = (Vector(tip) - Vector(mid)).normalized()
            mesh.cone(Vector(tip) - d * fr, Vector(tip) + (d + Vector((0, -0.4, 0))).normalized() * self.claw_length,
                      fr * 0.9, claw, "fingertip%d.%s" % (k, side), sides=5)

    def leg(self, mesh, skin, side, s):
        j = {k: mirror(v, s) for k, v in self.joints().items()}
        r = self.leg_radii
        pts = [lerp(j["hip"], j["hips"], 0.3), j["hip"], lerp(j["hip"], j["knee"], 0.45), j["knee"],
               lerp(j["knee"], j["ankle"], 0.45), j["ankle"]]
        mesh.tube(pts, r, skin, ["hips", "thigh." + side, "shin." + side, "foot." + side], blend=0.07, sides=8,
                  caps=(True, False))
        heel = Vector(j["ankle"]) + Vector((0, 0.05, -0.04))
        foot = [tuple(heel), j["ankle"], j["ball"], lerp(j["ball"], j["toe"], 0.5), j["toe"]]
        fr = r[-1]
        mesh.tube(foot, [(fr, fr * 0.8), (fr * 1.1, fr), (fr * 1.3, fr * 0.5), (fr * 1.1, fr * 0.4), (fr * 0.6, fr * 0.3)],
                  skin, ["shin." + side, "foot." + side, "toe." + side], blend=0.04, sides=8, ref=(0, 0, 1))
        claw = mesh.material(*CLAW)
        for k in (-1, 0, 1):
            base = Vector(j["toe"]) + Vector((k * fr * 0.8, 0.01, 0))
            mesh.cone(base, base + Vector((k * 0.015, -self.claw_length * 0.6, -0.01)), fr * 0.3, claw,
                      "toe." + side, sides=4)

    # ---- clips ----------------------------------------------------------------------------------

    def gait(self, t, period, g):
        """A locomotion pose at time t: legs in antiphase, arms against them, a bob at each step."""
        pose, loc = {}, {}
        phi = 2 * math.pi * t / period
        for side, s in SIDES:
            p = phi if s > 0 else phi + math.pi
            swing = max(0.0, math.cos(p))
            add(pose, "thigh." + side, -g["thigh"] * math.sin(p) - g["reach"])
            add(pose, "shin." + side, g["knee"] * swing ** 2 + g["stance_knee"])
            add(pose, "foot." + side, g["thigh"] * 0.5 * math.sin(p) - g["knee"] * 0.35 * swing ** 2)
            add(pose, "upperarm." + side, g["arm"] * math.sin(p) - g["arm_lift"])
            add(pose, "forearm." + side, -g["elbow"] - g["elbow_swing"] * max(0.0, -math.sin(p)))
        add(pose, "hips", 0, 0, g["twist"] * math.sin(phi))
        add(pose, "spine", g["lean"] * 0.5, 0, -g["twist"] * 0.6 * math.sin(phi))
        add(pose, "chest", g["lean"] * 0.5, 0, -g["twist"] * 0.6 * math.sin(phi))
        add(pose, "neck", -g["lean"] * 0.4 + g["nod"] * math.cos(2 * phi))
        add(pose, "head", -g["lean"] * 0.3, 0, -g["twist"] * 0.3 * math.sin(phi))
        loc["hips"] = (0, 0, g["bob"] * math.cos(2 * phi) - g["crouch"])
        return pose, loc

    def idle(self, t):
        pose = {}
        phi = 2 * math.pi * t / 3.0
        add(pose, "chest", 2 * math.sin(phi))
        add(pose, "spine", 1.5 * math.sin(phi))
        twitch = math.exp(-((t - 2.1) / 0.07) ** 2)
        add(pose, "head", 3 * math.sin(phi), 4 * math.sin(phi + 1), 5 * math.sin(phi) + 20 * twitch)
        for side, s in SIDES:
            add(pose, "upperarm." + side, 3 * math.sin(phi + s), -s * 2 * math.sin(phi))
            add(pose, "forearm." + side, -8)
            for k in range(self.fingers):
                add(pose, "finger%d.%s" % (k, side), -10 - 8 * math.sin(2 * phi + k))
        return pose, {}

    def sample(self, clip, t):
        if clip == "idle":
            pose, loc = self.idle(t)
        elif clip == "walk":
            pose, loc = self.gait(t, self.walk_period, self.walk_gait)
        elif clip == "run":
            pose, loc = self.gait(t, self.run_period, self.run_gait)
        else:
            pose, loc = self.scream(t)
        for bone, angles in self.posture().items():
            add(pose, bone, *angles)
        return pose, loc


def lerp(a, b, f):
    return tuple(x + (y - x) * f for x, y in zip(a, b))


def mirror(p, s):
    return (p[0] * s, p[1], p[2])


class Stalker(Creature):
    """Enemctr: over three metres, starved thin, arms down past its knees, the head tilted."""
    name = "stalker"
    # Its agent's 3.2 units/s is a long fast stride (the walk at about 1.35x); the run is for more.
    walk_period, run_period = 1.15, 0.72
    walk_speed, run_speed = 2.35, 4.4
    finger_spread, finger_length, finger_radius, claw_length = 0.022, (0.17, 0.15), 0.012, 0.08
    neck_radius = 0.045
    skull_radii = (0.11, 0.135, 0.2)
    eyes = [(0.045, 0.02, 0.026)]
    eye_glow = "#FF2A10"
    teeth, tooth_length = 8, 0.03
    arm_radii = [0.075, 0.07, 0.052, 0.058, 0.044, 0.034]
    leg_radii = [0.11, 0.1, 0.078, 0.072, 0.055, 0.04]
    walk_gait = {"thigh": 28, "reach": 2, "knee": 40, "stance_knee": 6, "arm": 14, "arm_lift": 0, "elbow": 8,
                 "elbow_swing": 10, "twist": 5, "lean": 10, "nod": 2, "bob": 0.035, "crouch": 0.02}
    run_gait = {"thigh": 34, "reach": 8, "knee": 85, "stance_knee": 14, "arm": 30, "arm_lift": 10,
                "elbow": 55, "elbow_swing": 25, "twist": 9, "lean": 28, "nod": 4, "bob": 0.07, "crouch": 0.1}

    def joints(self):
        return {"hips": (0, 0.01, 1.55), "waist": (0, 0.02, 1.8), "chest": (0, 0.03, 2.15),
                "neck": (0, 0.0, 2.6), "skull": (0, -0.06, 2.82), "crown": (0, -0.09, 3.18),
                "jaw": (0, -0.1, 2.9), "chin": (0, -0.2, 2.76),
                "clavicle": (0.05, 0.02, 2.52), "shoulder": (0.26, 0.03, 2.54), "elbow": (0.33, 0.04, 1.86),
                "wrist": (0.37, -0.01, 1.12), "knuckles": (0.38, -0.03, 0.99),
                "hip": (0.13, 0.01, 1.55), "knee": (0.15, -0.02, 0.82), "ankle": (0.15, 0.04, 0.1),
                "ball": (0.16, -0.12, 0.03), "toe": (0.165, -0.25, 0.015)}

    def torso_profile(self):
        pts = [(0, 0.01, 1.45), (0, 0.01, 1.6), (0, 0.02, 1.8), (0, 0.03, 1.93)]
        radii = [(0.13, 0.09), (0.16, 0.1), (0.1, 0.07), (0.13, 0.09)]
        # Starved: each rib stands out over the hollow between it and the next.
        for k in range(8):
            z = 1.98 + 0.06 * k
            w = 0.15 + 0.05 * math.sin(math.pi * min(1.0, (k + 1) / 7.0)) + (0.012 if k % 2 else 0.0)
            pts.append((0, 0.03 - 0.004 * k, z))
            radii.append((w, 0.1 + (0.01 if k % 2 else 0.0)))
        pts += [(0, 0.01, 2.5), (0, 0.0, 2.58)]
        radii += [(0.21, 0.09), (0.09, 0.06)]
        return pts, radii

    @staticmethod
    def skull_shape(x, y, z):
        # Long and narrow, the jaw line pinched, the brow pushed out over the eyes.
        pinch = 1.0 - 0.35 * max(0.0, -z)
        brow = 0.12 * math.exp(-((z - 0.15) / 0.18) ** 2) * max(0.0, -y)
        return (x * pinch, y * pinch - brow, z)

    def posture(self):
        # The head hangs tilted to one side, the shoulders droop forward.
        pose = {"head": (8, 14, 0), "neck": (12, 4, 0), "chest": (6, 0, 0)}
        for side, s in SIDES:
            pose["clavicle." + side] = (8, 0, 0)
            pose["upperarm." + side] = (-4, -s * 4, 0)
        return pose

    def scream(self, t):
        """Rears back, then lunges at the camera (+Z in the file) with the jaw wide, arms reaching."""
        pose = {}
        lunge = [(0, 0), (0.3, -1), (0.55, 1), (2.0, 1)]
        c = curve(t, lunge)
        shake = math.sin(2 * math.pi * 11 * t) * smooth(0.45, 0.6, t)
        add(pose, "chest", 14 * c if c > 0 else 10 * c)
        add(pose, "spine", 10 * c if c > 0 else 6 * c)
        add(pose, "neck", 14 * c, 3 * shake)
        add(pose, "head", -18 * max(0, -c) - 24 * c + 3 * shake, 6 * smooth(0.3, 0.6, t), 4 * shake)
        add(pose, "jaw", curve(t, [(0, 0), (0.3, 15), (0.55, 42), (2.0, 38)]) + 3 * shake)
        reach = curve(t, [(0, 0), (0.3, 25), (0.55, -70), (2.0, -65)])
        for side, s in SIDES:
            add(pose, "upperarm." + side, reach, -s * curve(t, [(0, 0), (0.3, 30), (0.55, 18)]))
            add(pose, "forearm." + side, -10 - 15 * smooth(0.3, 0.6, t))
            for k in range(self.fingers):
                add(pose, "finger%d.%s" % (k, side), -25 * smooth(0.4, 0.6, t), s * (k - 1) * 18 * smooth(0.4, 0.6, t))
                add(pose, "fingertip%d.%s" % (k, side), -30 * smooth(0.4, 0.6, t))
            add(pose, "thigh." + side, -10 * smooth(0.3, 0.6, t))
            add(pose, "shin." + side, 18 * smooth(0.3, 0.6, t))
            add(pose, "foot." + side, -8 * smooth(0.3, 0.6, t))
        return pose, {"hips": (0, 0, -0.08 * smooth(0.3, 0.6, t))}


class Grabber(Creature):
    """myenemct: hunched low on bent legs, a spined back, long heavy arms with hooked claws."""
    name = "grabber"
    walk_period, run_period = 1.1, 0.62
    walk_speed, run_speed = 1.4, 3.2
    finger_spread, finger_length, finger_radius, claw_length = 0.032, (0.16, 0.14), 0.018, 0.13
    neck_radius = 0.08
    skull_radii = (0.14, 0.19, 0.13)
    eyes = [(0.06, 0.035, 0.026), (0.035, 0.09, 0.016)]
    eye_glow = "#FF6A10"
    teeth, tooth_length = 10, 0.045
    arm_radii = [0.09, 0.09, 0.075, 0.07, 0.06, 0.045]
    leg_radii = [0.12, 0.11, 0.09, 0.075, 0.06, 0.045]
    walk_gait = {"thigh": 22, "reach": 6, "knee": 45, "stance_knee": 10, "arm": 22, "arm_lift": 8, "elbow": 12,
                 "elbow_swing": 18, "twist": 7, "lean": 6, "nod": 4, "bob": 0.04, "crouch": 0.0}
    run_gait = {"thigh": 36, "reach": 10, "knee": 80, "stance_knee": 18, "arm": 45, "arm_lift": 25,
                "elbow": 30, "elbow_swing": 30, "twist": 10, "lean": 14, "nod": 8, "bob": 0.08, "crouch": 0.08}

    def joints(self):
        return {"hips": (0, 0.08, 0.98), "waist": (0, 0.05, 1.2), "chest": (0, -0.06, 1.5),
                "neck": (0, -0.3, 1.68), "skull": (0, -0.44, 1.66), "crown": (0, -0.72, 1.62),
                "jaw": (0, -0.48, 1.57), "chin": (0, -0.72, 1.47),
                "clavicle": (0.08, -0.2, 1.6), "shoulder": (0.36, -0.24, 1.58), "elbow": (0.46, -0.34, 1.04),
                "wrist": (0.48, -0.42, 0.46), "knuckles": (0.49, -0.46, 0.33),
                "hip": (0.17, 0.08, 0.98), "knee": (0.22, -0.14, 0.54), "ankle": (0.21, 0.1, 0.1),
                "ball": (0.22, -0.06, 0.03), "toe": (0.225, -0.19, 0.015)}

    def torso_profile(self):
        pts = [(0, 0.1, 0.88), (0, 0.08, 1.02), (0, 0.05, 1.2), (0, 0.0, 1.38), (0, -0.08, 1.52), (0, -0.18, 1.62),
               (0, -0.27, 1.67), (0, -0.33, 1.68)]
        radii = [(0.17, 0.13), (0.2, 0.15), (0.19, 0.14), (0.24, 0.18), (0.28, 0.2), (0.29, 0.19), (0.2, 0.14),
                 (0.1, 0.09)]
        return pts, radii

    @staticmethod
    def skull_shape(x, y, z):
        # Long from brow to nape, the crown flat, a heavy brow jutting over the eyes.
        brow = 0.18 * math.exp(-((z - 0.3) / 0.22) ** 2) * max(0.0, -y)
        return (x * (1.0 + 0.12 * max(0.0, -z)), y - brow, z * (0.75 if z > 0 else 1.0))

    @staticmethod
    def head_frame(axis):
        # The head bone points forward, out of the hunch: the face looks along it.
        front = axis
        up = Vector((0, 0, 1))
        up = (up - front * up.dot(front)).normalized()
        y = -front
        return Matrix((y.cross(up), y, up)).transposed()

    def head_extras(self, mesh, claw, centre, rot):
        # A ridge of spines down the hunched back, and two horn stubs behind the brow.
        pts, radii = self.torso_profile()
        for k in range(1, len(pts) - 1):
            p = Vector(pts[k])
            back = Vector((0, 0.3 + 0.1 * k, 1.0 - 0.12 * k)).normalized()
            base = p + back * radii[k][1] * 0.9
            bone = ["hips", "hips", "spine", "spine", "chest", "chest", "neck", "neck"][k]
            mesh.cone(base, base + back * (0.08 + 0.03 * (k % 3)), 0.03, claw, bone, sides=5)
        for s in (1, -1):
            p = centre + rot @ Vector((s * 0.09, 0.02, 0.09))
            mesh.cone(p, p + rot @ Vector((s * 0.06, 0.12, 0.08)), 0.025, claw, "head", sides=5)

    def posture(self):
        pose = {"head": (-10, 0, 0), "jaw": (6, 0, 0)}
        for side, s in SIDES:
            pose["upperarm." + side] = (-8, -s * 6, 0)
            pose["forearm." + side] = (-10, 0, 0)
            pose["thigh." + side] = (-6, 0, 0)
            pose["shin." + side] = (8, 0, 0)
        return pose

    def scream(self, t):
        """Rears up and roars at the ceiling, arms flung wide: it reads from any side, since the
        grabber does not turn to the player."""
        pose = {}
        rise = curve(t, [(0, 0), (0.35, 1), (2.0, 1)])
        shake = math.sin(2 * math.pi * 9 * t) * smooth(0.3, 0.5, t)
        add(pose, "spine", -22 * rise, 3 * shake)
        add(pose, "chest", -24 * rise, -3 * shake)
        add(pose, "neck", -15 * rise)
        add(pose, "head", -30 * rise + 4 * shake, 0, 5 * shake)
        add(pose, "jaw", curve(t, [(0, 0), (0.2, 10), (0.45, 50), (2.0, 45)]) + 4 * shake)
        for side, s in SIDES:
            add(pose, "clavicle." + side, 0, -s * 12 * rise)
            add(pose, "upperarm." + side, -55 * rise, -s * 60 * rise)
            add(pose, "forearm." + side, -25 * rise, 0, 0)
            for k in range(self.fingers):
                add(pose, "finger%d.%s" % (k, side), -20 * rise, s * (k - 1) * 22 * rise)
                add(pose, "fingertip%d.%s" % (k, side), -35 * rise)
            add(pose, "thigh." + side, 8 * rise)
            add(pose, "shin." + side, -6 * rise)
        return pose, {"hips": (0, 0, 0.05 * rise)}


KINDS = [Stalker(), Grabber()]


# ---- Blender side --------------------------------------------------------------------------------

def armature(kind):
    data = bpy.data.armatures.new(kind.name + "_rig")
    ob = bpy.data.objects.new(kind.name + "_rig", data)
    bpy.context.scene.collection.objects.link(ob)
    bpy.context.view_layer.objects.active = ob
    bpy.ops.object.mode_set(mode="EDIT")
    made = {}
    for name, (head, tail, parent) in kind.bones().items():
        eb = data.edit_bones.new(name)
        eb.head, eb.tail, eb.roll = head, tail, 0.0
        if parent:
            eb.parent = made[parent]
        made[name] = eb
    bpy.ops.object.mode_set(mode="OBJECT")
    return ob


def animate(arm, kind):
    arm.animation_data_create()
    rest = {b.name: b.matrix_local.to_3x3() for b in arm.data.bones}
    for clip, frames in kind.clip_lengths().items():
        action = bpy.data.actions.new(clip)
        action.use_fake_user = True
        arm.animation_data.action = action
        for f in range(frames + 1):
            pose, loc = kind.sample(clip, f / FPS)
            for pb in arm.pose.bones:
                r = rest[pb.name]
                rx, ry, rz = (math.radians(a) for a in pose.get(pb.name, (0, 0, 0)))
                q = Euler((rx, ry, rz), "XYZ").to_quaternion()
                pb.rotation_quaternion = local_rotation(r, q)
                pb.location = r.inverted() @ Vector(loc.get(pb.name, (0, 0, 0)))
                pb.keyframe_insert("rotation_quaternion", frame=f)
                pb.keyframe_insert("location", frame=f)
    arm.animation_data.action = bpy.data.actions["idle"]


def local_rotation(rest, q):
    """A rotation about armature axes, as the bone's own (rest-relative) quaternion."""
    return (rest.inverted() @ q.to_matrix() @ rest).to_quaternion()
