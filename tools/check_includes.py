#!/usr/bin/env python3
"""Checks the layering that the build relies on, from the #include lines of src/ and app/.

- Game code (src/ outside src/platform), app/ and every engine header include only our own headers
  and the C++ standard library, so no third-party header reaches game code, directly or through an
  engine header. Third-party headers belong in src/platform .cpp files and in a facility's private
  headers (named *_internal.h), which only that facility's .cpp files and private headers include.
- An engine file in src/platform/<f> includes engine headers only from <f> and from the facilities
  that <f> uses (the facility list the build writes: one "name: uses..." line each), never a game
  header; and every folder in src/platform is a facility of that list.

Prints one line per fault (file:line: what) and exits 1 when there is any.
Usage: check_includes.py --root REPO --facilities FILE
"""

import argparse
import re
import sys
from pathlib import Path

STANDARD = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list
fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits
list locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
stop_token streambuf string string_view syncstream system_error thread tuple type_traits typeindex
typeinfo unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_facilities(path):
    uses = {}
    for line in Path(path).read_text().splitlines():
        if ":" in line:
            name, rest = line.split(":", 1)
            uses[name.strip()] = set(rest.split())
    return uses


def includes(path):
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1) == "<", m.group(2)


def is_private(path):
    return path.name.endswith("_internal.h")


def check_file(path, root, uses, faults):
    src = root / "src"
    rel = path.relative_to(root)
    parts = rel.parts
    facility = parts[2] if parts[:2] == ("src", "platform") and len(parts) > 3 else None
    engine_source = facility is not None and (path.suffix == ".cpp" or is_private(path))
    for number, angle, name in includes(path):
        where = f"{rel}:{number}"
        if angle:
            if name not in STANDARD and not engine_source:
                faults.append(f"{where}: <{name}> is not a standard header; third-party headers "
                              "belong in src/platform .cpp files")
            continue
        found = [p for p in (path.parent / name, src / name, root / name) if p.is_file()]
        if not found:
            faults.append(f'{where}: "{name}" is not one of our headers')
            continue
        target = found[0].resolve().relative_to(root.resolve()).parts
        if is_private(found[0]) and not (engine_source and target[2:3] == (facility,)):
            faults.append(f'{where}: "{name}" is private to its facility (its .cpp files only)')
        if facility is None:
            continue
        if target[:2] != ("src", "platform"):
            faults.append(f'{where}: engine code includes "{name}", which is not an engine header')
        elif target[2] != facility and target[2] not in uses.get(facility, set()):
            faults.append(f'{where}: facility {facility} includes "{name}" but does not use '
                          f"facility {target[2]} (declare it in CMakeLists.txt)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, type=Path)
    parser.add_argument("--facilities", required=True)
    args = parser.parse_args()
    root = args.root
    uses = read_facilities(args.facilities)
    faults = []
    platform = root / "src" / "platform"
    if platform.is_dir():
        for d in sorted(p for p in platform.iterdir() if p.is_dir()):
            if d.name not in uses:
                faults.append(f"src/platform/{d.name}: no facility target (add it to CMakeLists.txt)")
    files = [p for top in ("src", "app") for p in sorted((root / top).rglob("*"))
             if p.suffix in (".h", ".cpp") and p.is_file()]
    for path in files:
        check_file(path, root, uses, faults)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
