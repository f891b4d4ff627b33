#!/usr/bin/env python3
"""Runs scripts/check-no-shell on the repository (it must pass) and on small
planted trees: each call that reaches a shell must be refused, naming the file
and line; comments and ordinary names that merely look alike must pass."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from planted import CheckTest  # noqa: E402

test = CheckTest("no-shell-")
test.expect_repository_passes("the repository reaches a shell")

# (name, files, the texts the report must hold; an empty list when the tree must pass)
cases = [
    ("the framework's browser launcher in a screen",
     {"ui/home/Links.cpp": "void f (juce::URL u)\n{\n    u.launchInDefaultBrowser();\n}\n"},
     ["ui/home/Links.cpp:3: launchInDefaultBrowser"]),
    ("the framework's document opener in a service",
     {"web/Update.cpp": "\nbool open (juce::String p) { return juce::Process::openDocument (p, {}); }\n"},
     ["web/Update.cpp:2: Process::openDocument"]),
    ("system () in the core, with and without a namespace",
     {"core/Paths.cpp": "int a = system (\"rm x\");\nint b = std::system(cmd);\nint c = ::system (cmd);\n"},
     ["core/Paths.cpp:1: system", "core/Paths.cpp:2: system", "core/Paths.cpp:3: system"]),
    ("popen in the platform layer",
     {"platform/Devices.cpp": "\n\nFILE* f = popen (\"pactl list\", \"r\");\n"},
     ["platform/Devices.cpp:3: popen"]),
    ("a shell started by hand, as one text or as an argument vector",
     {"app/Start.cpp": 'auto a = juce::String ("sh -c ") + cmd;\n',
      "routeset/Main.cpp": 'const char* argv[] = { "/bin/sh", "-c", cmd, nullptr };\n',
      "audio/engine/Restart.cpp": 'child.start ("bash -c \\"pactl exit\\"");\n'},
     ["app/Start.cpp:1: a shell", "routeset/Main.cpp:1: a shell", "audio/engine/Restart.cpp:1: a shell"]),
    ("a call hidden after a comment on the same line is still found",
     {"headtracking/Cam.cpp": "/* safe */ popen (cmd, \"r\");\n"},
     ["headtracking/Cam.cpp:1: popen"]),
    ("a call inside a raw string literal is found",
     {"ui/toolkit/Run.cpp": 'auto s = R"(sh -c "x")";\n'},
     ["ui/toolkit/Run.cpp:1: a shell"]),
    ("comments that name the calls, look-alike names and folders outside the program pass",
     {"platform/ExternalUrl.cpp": "// Never launchInDefaultBrowser: it runs sh -c.\n"
                                  "/* nor system () or popen ()\n   nor Process::openDocument () */\n"
                                  "bool isSystemFont (int);\nvoid f() { filesystem (); dev.system (); "
                                  "engine->system (); isSystemFont (1); }\n"
                                  "auto s = \"// not a comment\"; auto t = 'c';\n",
      "tests/app/ShellTests.cpp": "int a = system (\"true\");\n",
      "scripts/tool.cpp": "popen (\"x\", \"r\");\n"},
     []),
]

for name, files, expected in cases:
    test.count += 1
    code, out = test.run_planted(files)
    if not expected:
        if code != 0:
            test.fail(f"{name}: refused\n{out}")
        continue
    missing = [e for e in expected if e not in out]
    if code == 0 or missing:
        test.fail(f"{name}: expected a failure naming {missing or expected}, got exit {code}:\n{out}")
    elif len(out.strip().splitlines()) != len(expected):
        test.fail(f"{name}: expected {len(expected)} finding(s), got:\n{out}")

test.finish()
