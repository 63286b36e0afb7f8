#!/usr/bin/env python3
"""The include check fails the build on each kind of layering fault, and passes a clean tree."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "tools" / "check_includes.py"
FACILITIES = "log: \ncore: log\nwindow: core\n"
# A small clean tree: one facility using another, a game file and an app file.
BASE = {
    "src/platform/log/log.h": "#pragma once\n#include <string>\n",
    "src/platform/core/engine.h": '#pragma once\n#include "platform/log/log.h"\n',
    "src/platform/window/window.cpp": '#include <SDL.h>\n#include "platform/core/engine.h"\n',
    "src/progress/game.cpp": '#include <vector>\n#include "platform/core/engine.h"\n',
    "app/main.cpp": '#include <csignal>\n#include "app/main.h"\n',
    "app/main.h": "#pragma once\n",
}

CASES = [
    # (what, files added or replaced, the fault the check must report; None: none)
    ("clean tree", {}, None),
    ("game file, third-party header", {"src/progress/bad.cpp": "#include <SDL.h>\n"},
     "src/progress/bad.cpp:1: <SDL.h> is not a standard header"),
    ("game file, third-party header by its folder",
     {"src/progress/bad.cpp": "#include <vector>\n#include <SDL2/SDL.h>\n"},
     "src/progress/bad.cpp:2: <SDL2/SDL.h>"),
    ("game file, third-party header in quotes", {"src/progress/bad.cpp": '#include "sqlite3.h"\n'},
     'src/progress/bad.cpp:1: "sqlite3.h" is not one of our headers'),
    ("app file, third-party header", {"app/bad.cpp": "#include <nlohmann/json.hpp>\n"},
     "app/bad.cpp:1: <nlohmann/json.hpp>"),
    ("engine header passes a third-party header on",
     {"src/platform/core/engine.h": "#pragma once\n#include <curl/curl.h>\n"},
     "src/platform/core/engine.h:2: <curl/curl.h>"),
    ("facility includes one it does not use",
     {"src/platform/core/engine.cpp": '#include "platform/window/window.h"\n',
      "src/platform/window/window.h": "#pragma once\n"},
     "facility core includes \"platform/window/window.h\" but does not use facility window"),
    ("engine includes game code",
     {"src/platform/core/engine.cpp": '#include "progress/game.h"\n', "src/progress/game.h": ""},
     'engine code includes "progress/game.h"'),
    ("facility's private header with a third-party header, used by its own source",
     {"src/platform/window/window_internal.h": "#pragma once\n#include <SDL.h>\n",
      "src/platform/window/draw.cpp": '#include "platform/window/window_internal.h"\n'}, None),
    ("private header included by its facility's public header",
     {"src/platform/window/window_internal.h": "#pragma once\n",
      "src/platform/window/window.h": '#pragma once\n#include "platform/window/window_internal.h"\n'},
     'src/platform/window/window.h:2: "platform/window/window_internal.h" is private'),
    ("private header included by another facility",
     {"src/platform/core/core_internal.h": "#pragma once\n",
      "src/platform/window/window.cpp": '#include "platform/core/core_internal.h"\n'},
     'src/platform/window/window.cpp:1: "platform/core/core_internal.h" is private'),
    ("private header included by game code",
     {"src/platform/core/core_internal.h": "#pragma once\n",
      "src/progress/game.cpp": '#include "platform/core/core_internal.h"\n'},
     'src/progress/game.cpp:1: "platform/core/core_internal.h" is private'),
    ("facility folder without a target", {"src/platform/extra/extra.cpp": ""},
     "src/platform/extra: no facility target"),
]


def run_check(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        for rel, text in files.items():
            (root / rel).parent.mkdir(parents=True, exist_ok=True)
            (root / rel).write_text(text)
        (root / "facilities.txt").write_text(FACILITIES)
        return subprocess.run([sys.executable, str(CHECK), "--root", str(root), "--facilities",
                               str(root / "facilities.txt")], capture_output=True, text=True)


class CheckIncludesTest(unittest.TestCase):
    def test_cases(self):
        for what, changes, fault in CASES:
            with self.subTest(what):
                result = run_check({**BASE, **changes})
                if fault is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                    self.assertEqual(result.stdout, "")
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(fault, result.stdout)


if __name__ == "__main__":
    unittest.main()
