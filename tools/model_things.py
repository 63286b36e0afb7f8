"""The toys and props for tools/make_models.py: static meshes, coloured by material factors.

Toys keep the shapes and colours of their parts in tools/toys.py (the HUD pictures are drawn from
those), in the same units from the slot's floor point. Props have a footprint of one unit square
(the scenes scale them to their piece of the plan) and the height the plan's furniture table gives
them; their front faces -Y here, +Z in the file.
"""
import math

from mathutils import Euler, Vector

from model_shapes import Mesh


def rot(x=0.0, y=0.0, z=0.0):
    return Euler((math.radians(x), math.radians(y), math.radians(z)), "XYZ").to_matrix()


def mats(mesh, glow=0.0, **colours):
    """Materials by name: a colour, or (colour, emission colour); `glow` lets every colour give off
    that share of itself (a toy that can be found in the dark)."""
    out = {}
    for name, c in colours.items():
        colour, emission = (c, None) if isinstance(c, str) else c
        if emission is None and glow:
            emission = dimmed(colour, glow)
        out[name] = mesh.material(name, colour, emission, 0.45 if emission is None else 0.3)
    return out


def dimmed(colour, share):
    """The colour scaled down to `share` of itself."""
    return "#" + "".join("%02X" % round(share * int(colour[i:i + 2], 16)) for i in (1, 3, 5))


# The toys do not glow of themselves: each glowing material is one more piece to draw, and the
# toy's own light (its Glow) shows it in the dark.
TOY_GLOW = 0.0

# ---- toys ----------------------------------------------------------------------------------------

def teddy():
    m = Mesh()
    c = mats(m, TOY_GLOW, fur="#8B5A2B", head="#9C6B3A", tan="#E8C9A0", dark="#2A1A10", bow="#C0392B")
    m.ellipsoid((0, 0, 0.32), (0.24, 0.2, 0.27), c["fur"])
    m.ellipsoid((0, -0.1, 0.3), (0.15, 0.12, 0.18), c["tan"], nu=10, nv=6)
    m.ellipsoid((0, 0, 0.74), (0.18, 0.17, 0.17), c["head"])
    m.ellipsoid((0, -0.14, 0.7), (0.085, 0.06, 0.06), c["tan"], nu=10, nv=6)
    m.ellipsoid((0, -0.2, 0.725), (0.032, 0.02, 0.022), c["dark"], nu=8, nv=5)
    for s in (1, -1):
        m.ellipsoid((s * 0.065, -0.15, 0.79), (0.024, 0.015, 0.024), c["dark"], nu=8, nv=5)
        m.ellipsoid((s * 0.13, 0.0, 0.9), (0.065, 0.035, 0.065), c["fur"], nu=10, nv=6)
        m.ellipsoid((s * 0.13, -0.025, 0.9), (0.04, 0.015, 0.04), c["tan"], nu=8, nv=5)
        m.ellipsoid((s * 0.24, -0.05, 0.4), (0.07, 0.07, 0.15), c["fur"], nu=10, nv=6, rot=rot(y=-s * 35))
        m.ellipsoid((s * 0.13, -0.12, 0.1), (0.085, 0.14, 0.085), c["fur"], nu=10, nv=6)
        m.ellipsoid((s * 0.13, -0.255, 0.1), (0.06, 0.012, 0.06), c["tan"], nu=8, nv=5)
        m.ellipsoid((s * 0.055, -0.15, 0.58), (0.05, 0.02, 0.035), c["bow"], nu=8, nv=5)
    return m


def rocking_horse():
    m = Mesh()
    c = mats(m, TOY_GLOW, red="#C0392B", orange="#E67E22", purple="#8E44AD", yellow="#F5D76E", dark="#1A1010")
    m.ellipsoid((0.02, 0, 0.52), (0.32, 0.13, 0.13), c["red"])
    m.tube([(0.22, 0, 0.55), (0.36, 0, 0.72), (0.42, 0, 0.8)], [0.085, 0.075, 0.07], c["red"], sides=10)
    m.ellipsoid((0.5, 0, 0.78), (0.14, 0.075, 0.075), c["orange"], rot=rot(y=25))
    m.ellipsoid((0.0, 0, 0.64), (0.13, 0.14, 0.03), c["purple"], nu=10, nv=6)
    for s in (1, -1):
        m.ellipsoid((0.5, s * 0.075, 0.82), (0.018, 0.01, 0.018), c["dark"], nu=6, nv=4)
        m.cone((0.43, s * 0.04, 0.86), (0.41, s * 0.05, 0.96), 0.025, c["orange"], sides=5)
        for x in (0.2, -0.2):
            m.tube([(x, s * 0.07, 0.46), (x * 1.3, s * 0.11, 0.13)], [0.035, 0.03], c["purple"], sides=6)
        arc = [(x / 10.0, s * 0.12, 0.05 + 0.16 * (x / 5.0) ** 2) for x in range(-5, 6)]
        m.tube(arc, [(0.02, 0.035)] * len(arc), c["yellow"], sides=6, ref=(0, 0, 1))
    for k in range(4):
        m.ellipsoid((0.28 + 0.05 * k, 0, 0.66 + 0.06 * k), (0.04, 0.03, 0.05), c["yellow"], nu=6, nv=4)
    m.cone((-0.3, 0, 0.56), (-0.46, 0, 0.34), 0.05, c["yellow"], sides=6)
    m.box((0.02, 0, 0.12), (0.9, 0.04, 0.02), c["yellow"])
    return m


def ball():
    m = Mesh()
    panels = [m.material(n, col, None, 0.35) for n, col in (("red", "#E74C3C"), ("white", "#F4F4F0"),
                                                            ("blue", "#3498DB"), ("yellow", "#F1C40F"))]
    nu, nv, r, cz = 16, 12, 0.3, 0.32
    rows = []
    for j in range(nv + 1):
        th = math.pi * j / nv
        rows.append([m.vertex((r * math.sin(th) * math.cos(2 * math.pi * k / nu),
                               r * math.sin(th) * math.sin(2 * math.pi * k / nu), cz + r * math.cos(th)))
                     for k in range(nu)])
    for j in range(nv):
        cap = j == 0 or j == nv - 1
        for k in range(nu):
            mat = panels[1] if cap else panels[(k // 2) % 4]
            m.face((rows[j][k], rows[j + 1][k], rows[j + 1][(k + 1) % nu], rows[j][(k + 1) % nu]), mat)
    return m


def blocks():
    m = Mesh()
    c = mats(m, TOY_GLOW, blue="#2E86DE", yellow="#F1C40F", red="#E74C3C", green="#27AE60", white="#F4F0E0")
    for colour, centre, size, turn in (("blue", (-0.17, 0, 0.16), 0.32, 0), ("yellow", (0.17, 0, 0.16), 0.32, 8),
                                       ("red", (0, 0, 0.48), 0.32, -6), ("green", (0, 0, 0.76), 0.24, 45)):
        r = rot(z=turn)
        m.box(centre, (size, size, size), c[colour], rot=r)
        for face in ((0, -1), (1, 0), (0, 1), (-1, 0)):
            off = r @ Vector((face[0] * size / 2, face[1] * size / 2, 0))
            inset = (size * 0.7 if face[0] == 0 else 0.01, 0.01 if face[0] == 0 else size * 0.7, size * 0.7)
            m.box(Vector(centre) + off * 1.02, inset, c["white"], rot=r)
    return m


def car():
    m = Mesh()
    c = mats(m, TOY_GLOW, body="#D35400", cabin="#F39C12", glass="#9FD3F0", tyre="#222222", hub="#BBBBBB",
             lamp=("#FFF2A0", "#FFE060"))
    m.box((0, 0, 0.22), (0.9, 0.44, 0.2), c["body"])
    m.box((0, 0, 0.35), (0.86, 0.42, 0.06), c["body"])
    m.box((-0.05, 0, 0.46), (0.45, 0.38, 0.18), c["cabin"], taper=0.85)
    for s in (1, -1):
        m.box((-0.05, s * 0.19, 0.46), (0.34, 0.01, 0.12), c["glass"], taper=0.85)
        m.ellipsoid((0.45, s * 0.13, 0.27), (0.01, 0.045, 0.035), c["lamp"], nu=8, nv=5)
        for x in (-0.28, 0.28):
            m.cylinder((x, s * 0.2, 0.1), (x, s * 0.26, 0.1), 0.1, c["tyre"], sides=14)
            m.cylinder((x, s * 0.26, 0.1), (x, s * 0.27, 0.1), 0.05, c["hub"], sides=10)
    m.box((0.175, 0, 0.46), (0.01, 0.3, 0.12), c["glass"])
    return m


def doll():
    m = Mesh()
    c = mats(m, TOY_GLOW, skin="#F5CBA7", dress="#E84393", legs="#6C3483", hair="#7B3F00", eye="#101010", lip="#C0392B",
             shoe="#2A1A10", apron="#F4F0E0")
    m.lathe((0, 0, 0.22), [(0, 0), (0.2, 0.0), (0.19, 0.08), (0.14, 0.24), (0.11, 0.34), (0.09, 0.4), (0, 0.42)],
            c["dress"], sides=16)
    m.lathe((0, -0.02, 0.24), [(0.001, 0.0), (0.12, 0.02), (0.1, 0.2), (0.0, 0.22)], c["apron"], sides=12,
            rot=rot(x=8))
    m.ellipsoid((0, 0, 0.78), (0.13, 0.13, 0.14), c["skin"])
    m.ellipsoid((0, 0.025, 0.84), (0.145, 0.13, 0.12), c["hair"], nu=12, nv=8)
    for s in (1, -1):
        m.ellipsoid((s * 0.05, -0.12, 0.79), (0.022, 0.01, 0.022), c["eye"], nu=8, nv=5)
        m.ellipsoid((s * 0.15, 0.03, 0.74), (0.04, 0.04, 0.09), c["hair"], nu=8, nv=5)
        m.tube([(s * 0.1, 0, 0.6), (s * 0.2, -0.02, 0.48), (s * 0.24, -0.04, 0.38)], [0.04, 0.035, 0.035], c["skin"],
               sides=8)
        m.tube([(s * 0.07, 0, 0.25), (s * 0.08, 0, 0.1), (s * 0.08, -0.01, 0.04)], [0.045, 0.04, 0.04], c["legs"],
               sides=8)
        m.ellipsoid((s * 0.08, -0.03, 0.03), (0.05, 0.075, 0.03), c["shoe"], nu=8, nv=5)
    m.ellipsoid((0, -0.125, 0.735), (0.025, 0.01, 0.01), c["lip"], nu=6, nv=4)
    return m


def top():
    m = Mesh()
    c = mats(m, TOY_GLOW, body="#9B59B6", rim="#F1C40F", stripe="#F4F0E0", handle="#ECF0F1", tip="#34495E")
    m.lathe((0, 0, 0), [(0, 0.0), (0.03, 0.02), (0.06, 0.08)], c["tip"], sides=16)
    m.lathe((0, 0, 0), [(0.06, 0.08), (0.15, 0.18), (0.22, 0.3)], c["body"], sides=20)
    m.lathe((0, 0, 0), [(0.22, 0.3), (0.245, 0.32), (0.245, 0.36), (0.22, 0.38)], c["rim"], sides=20)
    m.lathe((0, 0, 0), [(0.22, 0.38), (0.18, 0.44), (0.16, 0.46)], c["stripe"], sides=20)
    m.lathe((0, 0, 0), [(0.16, 0.46), (0.07, 0.5), (0.0, 0.51)], c["body"], sides=20)
    m.cylinder((0, 0, 0.5), (0, 0, 0.76), 0.03, c["handle"], sides=10)
    m.ellipsoid((0, 0, 0.77), (0.045, 0.045, 0.035), c["rim"], nu=10, nv=6)
    return m


def train():
    m = Mesh()
    c = mats(m, TOY_GLOW, teal="#1ABC9C", dark="#16A085", base="#2C3E50", red="#E74C3C", wheel="#111111",
             glass="#9FD3F0", gold="#F1C40F", lamp=("#FFF2A0", "#FFE060"))
    m.box((0, 0, 0.12), (0.9, 0.3, 0.08), c["base"])
    m.cylinder((-0.05, 0, 0.28), (0.42, 0, 0.28), 0.13, c["dark"], sides=16)
    for x in (0.05, 0.25):
        m.cylinder((x, 0, 0.28), (x + 0.03, 0, 0.28), 0.135, c["gold"], sides=16)
    m.box((-0.25, 0, 0.36), (0.34, 0.32, 0.4), c["teal"])
    m.box((-0.25, 0, 0.58), (0.42, 0.38, 0.04), c["red"])
    for s in (1, -1):
        m.box((-0.25, s * 0.161, 0.44), (0.2, 0.005, 0.14), c["glass"])
        for x in (-0.3, -0.05, 0.25):
            m.cylinder((x, s * 0.16, 0.09), (x, s * 0.2, 0.09), 0.08, c["wheel"], sides=12)
            m.cylinder((x, s * 0.2, 0.09), (x, s * 0.21, 0.09), 0.03, c["red"], sides=8)
    m.lathe((0.3, 0, 0.38), [(0.04, 0), (0.04, 0.12), (0.07, 0.2), (0.06, 0.22), (0, 0.22)], c["red"], sides=12)
    m.ellipsoid((0.43, 0, 0.34), (0.01, 0.04, 0.04), c["lamp"], nu=8, nv=5)
    m.box((0.47, 0, 0.1), (0.08, 0.28, 0.08), c["red"], taper=0.6)
    return m


def rattle_drum():
    m = Mesh()
    c = mats(m, TOY_GLOW, side="#E74C3C", skin="#F8E8C8", wood="#F5D76E", bead="#D4A020", string="#503020", paint="#2E86DE")
    m.cylinder((0, -0.06, 0.7), (0, 0.06, 0.7), 0.17, c["side"], sides=20)
    for s in (1, -1):
        m.cylinder((0, s * 0.06, 0.7), (0, s * 0.065, 0.7), 0.165, c["skin"], sides=20)
        m.ellipsoid((0, s * 0.066, 0.72), (0.06, 0.004, 0.05), c["paint"], nu=10, nv=5)
        m.tube([(s * 0.17, 0, 0.72), (s * 0.22, -0.01, 0.72), (s * 0.25, -0.01, 0.7)], [0.004] * 3, c["string"],
               sides=4)
        m.ellipsoid((s * 0.26, -0.01, 0.7), (0.035, 0.035, 0.035), c["bead"], nu=8, nv=6)
    m.cylinder((0, 0, 0.0), (0, 0, 0.54), 0.03, c["wood"], sides=10)
    m.ellipsoid((0, 0, 0.03), (0.05, 0.05, 0.04), c["wood"], nu=10, nv=6)
    return m


def robot():
    m = Mesh()
    c = mats(m, TOY_GLOW, head="#95A5A6", body="#7F8C8D", limb="#5D6D7E", eye=("#00E5FF", "#00C8FF"),
             light=("#E74C3C", "#FF2010"), panel="#2C3E50", green=("#40FF80", "#20E060"))
    m.box((0, 0, 0.82), (0.26, 0.24, 0.22), c["head"])
    m.box((0, 0, 0.46), (0.4, 0.26, 0.42), c["body"])
    m.box((0, -0.131, 0.48), (0.22, 0.01, 0.18), c["panel"])
    for k, x in enumerate((-0.06, 0.0, 0.06)):
        m.box((x, -0.137, 0.52), (0.035, 0.006, 0.035), c["green" if k != 1 else "light"])
    m.box((0, 0, 0.69), (0.1, 0.1, 0.06), c["limb"])
    m.cylinder((0, 0, 0.93), (0, 0, 1.0), 0.01, c["limb"], sides=6)
    m.ellipsoid((0, 0, 1.01), (0.03, 0.03, 0.03), c["light"], nu=8, nv=5)
    m.box((0, -0.121, 0.77), (0.12, 0.006, 0.025), c["panel"])
    for s in (1, -1):
        m.ellipsoid((s * 0.06, -0.12, 0.85), (0.03, 0.012, 0.03), c["eye"], nu=8, nv=5)
        m.box((s * 0.1, 0, 0.13), (0.12, 0.12, 0.26), c["limb"])
        m.box((s * 0.1, -0.03, 0.02), (0.14, 0.2, 0.04), c["panel"])
        m.tube([(s * 0.22, 0, 0.6), (s * 0.27, -0.03, 0.45), (s * 0.28, -0.08, 0.33)], [0.04, 0.035, 0.035],
               c["limb"], sides=8)
        m.box((s * 0.28, -0.09, 0.3), (0.06, 0.06, 0.06), c["panel"])
        m.cylinder((s * 0.2, 0, 0.6), (s * 0.23, 0, 0.6), 0.06, c["head"], sides=10)
    return m


# ---- props ---------------------------------------------------------------------------------------

def legs(m, mat, height, inset=0.07, size=0.07, taper=0.8):
    for x in (-1, 1):
        for y in (-1, 1):
            m.box((x * (0.5 - inset), y * (0.5 - inset), height / 2), (size, size, height), mat, taper=taper)


def table():
    m = Mesh()
    c = mats(m, wood="#5B4330", dark="#3E2E20")
    m.box((0, 0, 0.755), (1.0, 1.0, 0.05), c["wood"])
    for s in (1, -1):
        m.box((0, s * 0.43, 0.69), (0.86, 0.025, 0.08), c["dark"])
        m.box((s * 0.43, 0, 0.69), (0.025, 0.86, 0.08), c["dark"])
    legs(m, c["wood"], 0.73)
    return m


def desk():
    m = Mesh()
    c = mats(m, wood="#6B5A40", dark="#4A3C28", metal="#A8A8A0")
    m.box((0, 0, 0.72), (1.0, 1.0, 0.04), c["wood"])
    m.box((0.28, 0, 0.36), (0.42, 0.92, 0.7), c["dark"])
    for k in range(3):
        z = 0.12 + 0.2 * k
        m.box((0.28, -0.465, z + 0.04), (0.38, 0.01, 0.17), c["wood"])
        m.box((0.28, -0.475, z + 0.06), (0.1, 0.015, 0.02), c["metal"])
    for x in (-0.45,):
        for y in (-0.43, 0.43):
            m.box((x, y, 0.35), (0.06, 0.06, 0.7), c["dark"])
    m.box((-0.1, 0.44, 0.45), (0.7, 0.02, 0.4), c["dark"])
    return m


def chair():
    """A real-sized chair (the scenes do not stretch it): seat 0.45 high, back to 0.95."""
    m = Mesh()
    c = mats(m, wood="#4E3B2A", seat="#6A4E36")
    m.box((0, 0, 0.43), (0.46, 0.44, 0.04), c["seat"])
    for x in (-0.2, 0.2):
        for y in (-0.19, 0.19):
            m.box((x, y, 0.205), (0.04, 0.04, 0.41), c["wood"], taper=0.85)
        m.box((x, 0.2, 0.7), (0.04, 0.035, 0.5), c["wood"])
    for z in (0.62, 0.78, 0.92):
        m.box((0, 0.2, z), (0.4, 0.025, 0.05 if z < 0.9 else 0.07), c["wood"])
    m.box((0, -0.19, 0.12), (0.36, 0.02, 0.02), c["wood"])
    m.box((0, 0.19, 0.12), (0.36, 0.02, 0.02), c["wood"])
    return m


def bed():
    m = Mesh()
    c = mats(m, frame="#5E4A5A", sheet="#B8B0A0", pillow="#D8D0C0", blanket="#5A3A4A", dark="#3A2A36")
    m.box((0, 0, 0.2), (1.0, 1.0, 0.16), c["frame"])
    m.box((0, 0, 0.37), (0.94, 0.96, 0.18), c["sheet"])
    m.box((0, -0.12, 0.475), (0.96, 0.74, 0.05), c["blanket"])
    m.box((0, -0.485, 0.4), (0.96, 0.03, 0.14), c["blanket"])
    m.ellipsoid((0, 0.34, 0.5), (0.36, 0.1, 0.05), c["pillow"], nu=12, nv=6)
    m.box((0, 0.49, 0.45), (1.0, 0.04, 0.9), c["frame"])
    m.box((0, 0.49, 0.92), (1.04, 0.06, 0.05), c["dark"])
    m.box((0, -0.49, 0.27), (1.0, 0.04, 0.38), c["frame"])
    legs(m, c["dark"], 0.14, inset=0.04, size=0.07, taper=1.0)
    return m


def hospital_bed():
    m = Mesh()
    c = mats(m, metal="#9AA3A8", sheet="#E0E4E2", pillow="#F0F2F0", blanket="#7FA0B0", wheel="#2A2A2A")
    m.box((0, 0, 0.45), (1.0, 1.0, 0.06), c["metal"])
    m.box((0, 0, 0.54), (0.92, 0.96, 0.12), c["sheet"])
    m.box((0, -0.1, 0.61), (0.94, 0.7, 0.03), c["blanket"])
    m.ellipsoid((0, 0.36, 0.64), (0.3, 0.08, 0.045), c["pillow"], nu=12, nv=6)
    for x in (-0.46, 0.46):
        for y in (-0.46, 0.46):
            m.cylinder((x, y, 0.08), (x, y, 0.45), 0.02, c["metal"], sides=8)
            m.cylinder((x - 0.02, y, 0.04), (x + 0.02, y, 0.04), 0.04, c["wheel"], sides=8)
        m.box((x * 1.02, -0.05, 0.72), (0.02, 0.5, 0.02), c["metal"])
        for y in (-0.25, 0.15):
            m.box((x * 1.02, y, 0.6), (0.02, 0.02, 0.24), c["metal"])
    for y, h in ((0.49, 1.0), (-0.49, 0.8)):
        m.box((0, y, h), (1.0, 0.03, 0.04), c["metal"])
        for x in (-0.48, -0.16, 0.16, 0.48):
            m.box((x, y, (0.45 + h) / 2), (0.025, 0.025, h - 0.45), c["metal"])
    return m


def shelf():
    m = Mesh()
    c = mats(m, wood="#4A3828", board="#2E2218")
    spines = [m.material("book%d" % k, col, None, 0.6) for k, col in
              enumerate(("#7A2A2A", "#2A4A6A", "#5A6A2A", "#8A7A4A", "#4A2A5A"))]
    m.box((0, 0.47, 1.05), (1.0, 0.06, 2.1), c["wood"])
    for x in (-0.48, 0.48):
        m.box((x, 0, 1.05), (0.04, 1.0, 2.1), c["wood"])
    for k in range(5):
        m.box((0, 0, 0.05 + 0.48 * k + (0.07 if k == 4 else 0)), (0.96, 0.96, 0.04), c["board"])
    n = 0
    for k in range(4):
        x = -0.44
        while x < 0.4:
            w = 0.05 + 0.03 * ((n * 7) % 3)
            h = 0.26 + 0.05 * ((n * 5) % 3)
            lean = 8 if n % 11 == 5 else 0
            m.box((x + w / 2, 0.05, 0.07 + 0.48 * k + h / 2), (w, 0.7, h), spines[n % 5], rot=rot(y=lean))
            x += w + 0.01 + (0.12 if n % 7 == 3 else 0)
            n += 1
    return m


def wardrobe():
    m = Mesh()
    c = mats(m, wood="#3E2E22", panel="#4E3A2A", metal="#B0A080")
    m.box((0, 0, 1.12), (1.0, 1.0, 2.04), c["wood"])
    m.box((0, 0, 2.17), (1.06, 1.06, 0.06), c["panel"])
    legs(m, c["panel"], 0.1, inset=0.05, size=0.08, taper=1.0)
    for s in (1, -1):
        m.box((s * 0.245, -0.505, 1.15), (0.47, 0.01, 1.9), c["panel"])
        m.box((s * 0.245, -0.512, 1.15), (0.36, 0.01, 1.6), c["wood"])
        m.box((s * 0.04, -0.525, 1.15), (0.025, 0.02, 0.14), c["metal"])
    return m


def counter():
    m = Mesh()
    c = mats(m, body="#5A5048", top="#8A8478", door="#6A6058", metal="#B8B8B0", plinth="#2A2624")
    m.box((0, 0.02, 0.47), (1.0, 0.96, 0.82), c["body"])
    m.box((0, 0, 0.9), (1.02, 1.02, 0.04), c["top"])
    m.box((0, 0.04, 0.04), (1.0, 0.9, 0.08), c["plinth"])
    for s in (1, -1):
        m.box((s * 0.245, -0.465, 0.42), (0.46, 0.01, 0.56), c["door"])
        m.box((s * 0.245, -0.465, 0.79), (0.46, 0.01, 0.12), c["door"])
        m.box((s * 0.06, -0.48, 0.6), (0.02, 0.02, 0.12), c["metal"])
        m.box((s * 0.245, -0.48, 0.79), (0.14, 0.02, 0.02), c["metal"])
    return m


def sofa():
    m = Mesh()
    c = mats(m, fabric="#4A2E36", cushion="#5A3A44", wood="#2A1A14")
    m.box((0, 0, 0.25), (1.0, 1.0, 0.3), c["fabric"])
    m.box((0, 0.38, 0.55), (1.0, 0.24, 0.5), c["fabric"])
    for s in (1, -1):
        m.box((s * 0.44, 0, 0.52), (0.12, 1.0, 0.28), c["fabric"])
        m.box((s * 0.2, -0.1, 0.45), (0.37, 0.72, 0.1), c["cushion"])
        m.box((s * 0.2, 0.24, 0.62), (0.37, 0.1, 0.3), c["cushion"], rot=rot(x=-10))
    legs(m, c["wood"], 0.1, inset=0.05, size=0.06, taper=0.7)
    return m


def crate():
    m = Mesh()
    c = mats(m, plank="#5A4632", frame="#3E3022", nail="#202020")
    m.box((0, 0, 0.5), (0.94, 0.94, 0.94), c["plank"])
    for a in range(3):
        for u in (-1, 1):
            for v in (-1, 1):
                size = [1.0, 1.0, 1.0]
                size[(a + 1) % 3] = size[(a + 2) % 3] = 0.08
                p = [0.0, 0.0, 0.5]
                p[(a + 1) % 3] += u * 0.46
                p[(a + 2) % 3] += v * 0.46
                m.box(p, size, c["frame"])
    for y in (-0.475, 0.475):
        m.box((0, y, 0.5), (1.2, 0.03, 0.09), c["frame"], rot=rot(y=45))
    for x in (-0.475, 0.475):
        m.box((x, 0, 0.5), (0.03, 1.2, 0.09), c["frame"], rot=rot(x=45))
    for k in (0.2, 0.4, 0.6, 0.8):
        m.box((0, -0.472, k), (0.84, 0.005, 0.006), c["nail"])
    return m


def cabinet():
    m = Mesh()
    c = mats(m, metal="#7A8288", drawer="#8A9298", handle="#C8CCD0", label="#E8E4D8")
    m.box((0, 0, 0.6), (1.0, 1.0, 1.2), c["metal"])
    for k in range(3):
        z = 0.22 + 0.38 * k
        m.box((0, -0.505, z), (0.9, 0.01, 0.34), c["drawer"])
        m.box((0, -0.515, z + 0.06), (0.3, 0.02, 0.03), c["handle"])
        m.box((0, -0.512, z + 0.12), (0.16, 0.006, 0.05), c["label"])
    return m


def ceiling_lamp():
    """Hangs from the ceiling (origin at the top): a cord, a shade and a glowing bulb."""
    m = Mesh()
    c = mats(m, cord="#101010", shade="#D8C090", inner=("#FFE8B0", "#FFE0A0"))
    c["bulb"] = c["inner"]  # one glowing piece: the inside of the shade and the bulb
    m.cylinder((0, 0, -0.52), (0, 0, 0), 0.012, c["cord"], sides=6)
    m.lathe((0, 0, -0.72), [(0.24, 0), (0.2, 0.06), (0.1, 0.18), (0.04, 0.2)], c["shade"], sides=20)
    m.lathe((0, 0, -0.72), [(0.03, 0.19), (0.09, 0.17), (0.19, 0.06), (0.23, 0.005)], c["inner"], sides=20)
    m.ellipsoid((0, 0, -0.7), (0.05, 0.05, 0.06), c["bulb"], nu=10, nv=6)
    m.lathe((0, 0, -0.55), [(0.04, 0), (0.05, 0.02), (0.03, 0.03)], c["cord"], sides=10)
    return m


MODELS = [
    ("toy_teddy", teddy), ("toy_horse", rocking_horse), ("toy_ball", ball), ("toy_blocks", blocks),
    ("toy_car", car), ("toy_doll", doll), ("toy_top", top), ("toy_train", train), ("toy_drum", rattle_drum),
    ("toy_robot", robot),
    ("table", table), ("desk", desk), ("chair", chair), ("bed", bed), ("hospital_bed", hospital_bed),
    ("shelf", shelf), ("wardrobe", wardrobe), ("counter", counter), ("sofa", sofa), ("crate", crate),
    ("cabinet", cabinet), ("ceiling_lamp", ceiling_lamp),
]
