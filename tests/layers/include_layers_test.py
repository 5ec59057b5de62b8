#!/usr/bin/env python3
"""The layering check on small trees: what it must refuse, and what it lets pass."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import include_layers  # noqa: E402


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


class IncludeLayers(unittest.TestCase):
    CASES = [
        # (name, files, fault expected in the output or None)
        ("down is fine",
         {"common/text.h": "", "app/model/color.h": '#include "common/text.h"\n'}, None),
        ("a bare include of the own folder is fine",
         {"main/a.h": "", "main/b.cpp": '#include "a.h"\n'}, None),
        ("up is refused",
         {"common/text.h": '#include "app/model/color.h"\n', "app/model/color.h": ""},
         "common includes app/model, a higher layer"),
        ("a panel including another panel is refused",
         {"app/input/line_gui.cpp": '#include "app/commands/buttons_gui.h"\n', "app/commands/buttons_gui.h": ""},
         "app/input includes app/commands, its own rank"),
        ("a relative include that climbs is seen",
         {"sound/player.cpp": '#include "../app/client_app.h"\n', "app/client_app.h": ""},
         "sound includes app, a higher layer"),
        ("a cycle is named",
         {"common/a.h": '#include "protocol/b.h"\n', "protocol/b.h": '#include "common/a.h"\n'},
         "folders in a cycle: common, protocol"),
        ("a folder outside the layers is refused",
         {"gadgets/x.h": ""}, "gadgets: a folder with no place in the layers"),
    ]

    def test_cases(self):
        for name, files, expected in self.CASES:
            with self.subTest(name):
                faults = include_layers.check(tree(files))
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertTrue(any(expected in f for f in faults), faults)


if __name__ == "__main__":
    unittest.main()
