"""Builds the game's models (assets/models/*.glb): the two creatures, the toys and the props.

Run with Blender's Python (3.4 from Debian, its bundled glTF exporter):

    blender -b -P tools/make_models.py                      # writes assets/models/*.glb
    blender -b -P tools/make_models.py -- --only stalker    # one model
    blender -b -P tools/make_models.py -- --preview DIR     # also renders PNG previews into DIR

(It starts itself again on one thread: see single_threaded.)

Everything is built from code (no random input beyond fixed seeds), so the same Blender writes the
same files. Blender faces -Y; the exporter's +Y-up conversion turns that into glTF's +Z front, and
the origin is at the feet. Only the modelling tool needs this script: the game reads the .glb files.
"""
import os
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import model_shapes as shapes  # noqa: E402  (mesh building, shared by every model here)
import model_creatures as creatures  # noqa: E402
import model_things as things  # noqa: E402

OUT = os.path.join(HERE, "..", "assets", "models")
FPS = 30


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0


def export(name):
    path = os.path.join(OUT, name + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=True, export_apply=True,
                              export_texcoords=False, export_colors=True, export_cameras=False,
                              export_lights=False, export_extras=False, export_animations=True,
                              export_anim_single_armature=True, export_force_sampling=True,
                              export_optimize_animation_size=True, export_skins=True,
                              export_all_influences=False, export_morph=False)
    return path


def build_creature(kind):
    reset()
    arm = creatures.armature(kind)
    body = shapes.to_object(kind.name, kind.body(), arm)
    creatures.animate(arm, kind)
    return arm, body


def build_static(name, make):
    reset()
    return shapes.to_object(name, make(), None)


def arguments():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    only, preview = None, None
    while argv:
        key = argv.pop(0)
        if key == "--only":
            only = argv.pop(0)
        elif key == "--preview":
            preview = argv.pop(0)
    return only, preview


def single_threaded():
    """Blender sums vertex normals on several threads, in an order that varies from run to run
    (the last bits of a normal change): run again on one thread so the files come out the same."""
    if "-t" in sys.argv or "--threads" in sys.argv:
        return
    rest = sys.argv[sys.argv.index("--"):] if "--" in sys.argv else []
    binary = bpy.app.binary_path
    os.execv(binary, [binary, "-b", "-t", "1", "-P", os.path.abspath(__file__)] + rest)


def main():
    single_threaded()
    only, preview = arguments()
    os.makedirs(OUT, exist_ok=True)
    report = []
    for kind in creatures.KINDS:
        if only and only != kind.name:
            continue
        arm, body = build_creature(kind)
        report.append((export(kind.name), shapes.triangles(body)))
        if preview:
            shapes.preview_creature(preview, kind.name, arm, body, kind.clip_lengths())
    for name, make in things.MODELS:
        if only and only != name:
            continue
        body = build_static(name, make)
        report.append((export(name), shapes.triangles(body)))
        if preview:
            shapes.preview_static(preview, name, body)
    for path, tris in report:
        print("%-40s %6d triangles %8d bytes" % (os.path.basename(path), tris, os.path.getsize(path)))


main()
