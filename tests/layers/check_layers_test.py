#!/usr/bin/env python3
"""Runs scripts/check-layers on the repository (it must pass) and on small
planted trees (each must fail, naming the offending file and line)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from planted import CheckTest  # noqa: E402

test = CheckTest("layers-")
test.expect_repository_passes("the repository breaks its layering")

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
    ("a service uses a sibling the list does not name",
     {"web/Client.cpp": '#include "headtracking/HeadTrackingManager.h"\n',
      "headtracking/HeadTrackingManager.h": "#pragma once\n"},
     "web/Client.cpp:1: web/ may not use its sibling headtracking/"),
    ("a screen uses another screen",
     {"ui/settings/Page.cpp": '#include "ui/toolkit/V.h"\n#include "ui/home/HomeView.h"\n',
      "ui/toolkit/V.h": "#pragma once\n", "ui/home/HomeView.h": "#pragma once\n"},
     "ui/settings/Page.cpp:2: ui/settings/ may not use its sibling ui/home/"),
    ("a service shows a window of its own",
     {"web/Prompt.cpp": "// juce::Component is named here only\nvoid f() { juce::AlertWindow::showAsync(); }\n"},
     "web/Prompt.cpp:2: juce::AlertWindow is a GUI class"),
    ("a file with listed GUI uses takes a new class",
     {"headtracking/HeadTrackingAlerts.cpp": "std::unique_ptr<juce::Component> preview;\n"},
     "headtracking/HeadTrackingAlerts.cpp:1: juce::Component is a GUI class"),
    ("a service includes the GUI modules",
     {"audio/eq/Panel.h": "#pragma once\n#include <juce_gui_basics/juce_gui_basics.h>\n"},
     "audio/eq/Panel.h:2: audio/eq/ is below ui/ and may not include the GUI modules"),
    ("listed GUI uses, GUI classes in comments and in the screens pass",
     {"web/WebAlerts.cpp": "#include <juce_gui_basics/juce_gui_basics.h>\nauto i = juce::MessageBoxIconType::NoIcon;\n",
      "core/Paths.cpp": "/* a juce::Component\n   nor a juce::AlertWindow */ int x; // juce::Desktop\n",
      "ui/toolkit/W.h": "struct W : juce::Component {};\n", "app/A.cpp": "juce::AlertWindow* a;\n"},
     None),
]

for name, files, expected in cases:
    test.count += 1
    code, out = test.run_planted(files)
    if expected is None:
        if code != 0:
            test.fail(f"{name}: refused\n{out}")
    elif code == 0 or expected not in out:
        test.fail(f"{name}: expected a failure naming '{expected}', got exit {code}:\n{out}")

test.finish()
