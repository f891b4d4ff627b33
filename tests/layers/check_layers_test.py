#!/usr/bin/env python3
"""Runs scripts/check-layers on the repository (it must pass) and on small
planted trees (each must fail, naming the offending file and line)."""

import os
import subprocess
import sys
import tempfile

script, repository = sys.argv[1], sys.argv[2]
failures = []


def run(root):
    result = subprocess.run([sys.executable, script, "--root", root], capture_output=True, text=True)
    return result.returncode, result.stdout


def plant(files):
    root = tempfile.mkdtemp(prefix="layers-")
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


code, out = run(repository)
if code != 0:
    failures.append("the repository breaks its layering:\n" + out)

# (name, files, the text the report must hold, or None when the tree must pass)
cases = [
    ("core reaches up into app",
     {"core/A.h": "#pragma once\n", "core/A.cpp": '#include "core/A.h"\n\n#include "app/Top.h"\n',
      "app/Top.h": "#pragma once\n"},
     "core/A.cpp:3: app/Top.h runs up from core/ (floor 2) to app/ (floor 5)"),
    ("a service reaches into a screen",
     {"web/Client.cpp": '#include "ui/main/MainWindow.h"\n', "ui/main/MainWindow.h": "#pragma once\n"},
     "web/Client.cpp:1: ui/main/MainWindow.h runs up from web/ (floor 3)"),
    ("platform includes the core",
     {"platform/Pulse.cpp": '#include "core/StateKeys.h"\n', "core/StateKeys.h": "#pragma once\n"},
     "platform/Pulse.cpp:1: core/StateKeys.h runs up"),
    ("two services include each other",
     {"web/Pull.cpp": '#include "audio/hrtf/HRTFManager.h"\n', "audio/hrtf/HRTFManager.h": "#pragma once\n",
      "audio/hrtf/Fetch.cpp": '#include "web/Pull.h"\n', "web/Pull.h": "#pragma once\n"},
     "folders of one floor include each other"),
    ("three services in a loop",
     {"web/A.cpp": '#include "headtracking/B.h"\n', "headtracking/B.h": "#pragma once\n",
      "headtracking/B.cpp": '#include "audio/eq/C.h"\n', "audio/eq/C.h": "#pragma once\n",
      "audio/eq/C.cpp": '#include "web/A.h"\n', "web/A.h": "#pragma once\n"},
     "folders of one floor include each other"),
    ("routeset uses a service",
     {"routeset/Main.cpp": '#include "audio/engine/EndpointControl.h"\n',
      "audio/engine/EndpointControl.h": "#pragma once\n"},
     "routeset/Main.cpp:1: routeset/ may not include audio/engine/EndpointControl.h"),
    ("the limiter library includes the platform",
     {"peakcap/Gain.cpp": '#include "platform/PulseSession.h"\n', "platform/PulseSession.h": "#pragma once\n"},
     "peakcap/Gain.cpp:1: peakcap/ includes nothing of ours"),
    ("downward includes, a one-way sibling and the limiter's own root pass",
     {"app/Main.cpp": '#include "ui/main/W.h"\n#include "core/S.h"\n', "ui/main/W.h": '#include "ui/toolkit/V.h"\n',
      "ui/toolkit/V.h": '#include "core/S.h"\n', "core/S.h": '#include "platform/P.h"\n', "platform/P.h": "\n",
      "audio/engine/E.cpp": '#include "audio/hrtf/H.h"\n#include "Peakcap.h"\n', "audio/hrtf/H.h": "\n",
      "peakcap/Peakcap.h": "\n"},
     None),
]

for name, files, expected in cases:
    code, out = run(plant(files))
    if expected is None:
        if code != 0:
            failures.append(f"{name}: refused\n{out}")
    elif code == 0 or expected not in out:
        failures.append(f"{name}: expected a failure naming '{expected}', got exit {code}:\n{out}")

for f in failures:
    print("FAIL:", f)
print(f"{len(cases) + 1 - len(failures)} of {len(cases) + 1} cases passed")
sys.exit(1 if failures else 0)
