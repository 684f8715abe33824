"""The layer check: the project's own sources and CMake targets pass it, and a small tree with an
include or a link that runs up or sideways is refused, the breach named.

    LAYER_LINKS=build/layer_links.tsv python3 test_layers.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(HERE, "layers.py")
sys.path.insert(0, HERE)
from layers import ALLOWED  # noqa: E402


def check(root, links):
    return subprocess.run([sys.executable, SCRIPT, root, links], capture_output=True, text=True)


class Fixture:
    """A tree with one header a layer and one target a layer, each using nothing."""

    def __init__(self, folder):
        self.root = folder
        self.links = {layer: [] for layer in ALLOWED}
        for layer in ALLOWED:
            os.makedirs(os.path.join(folder, layer))
            self.write(f"{layer}/{layer}.h", "#pragma once\n")

    def write(self, path, text):
        with open(os.path.join(self.root, path), "w") as f:
            f.write(text)

    def run(self):
        table = os.path.join(self.root, "layer_links.tsv")
        with open(table, "w") as f:
            for layer, linked in self.links.items():
                f.write(f"{layer}_lib\t{layer}\t{';'.join(linked)};\n")
        return check(self.root, table)


class LayerCheck(unittest.TestCase):
    def test_the_project_passes(self):
        links = os.environ.get("LAYER_LINKS")
        if not links or not os.path.exists(links):
            self.fail("LAYER_LINKS names no layer_links.tsv of a configured build")
        done = check(ROOT, links)
        self.assertEqual((done.returncode, done.stdout), (0, ""), done.stderr)

    def test_a_tree_of_downward_uses_passes(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = Fixture(tmp)
            tree.write("book/uses.cpp", '#include "platform/platform.h"\n#include "base/base.h"\n')
            tree.write("adresar-tool/uses.cpp", '#include "formats/formats.h"\n')
            tree.links["book"] = ["platform_lib", "shell32"]
            tree.links["adresar-tool"] = ["book_lib", "formats_lib", "sync_lib"]
            done = tree.run()
            self.assertEqual((done.returncode, done.stdout), (0, ""), done.stderr)

    def test_includes_up_or_sideways_are_refused(self):
        cases = [
            ("platform/text.cpp", '#include "formats/formats.h"', "platform includes formats/"),
            ("formats/map.cpp", '#  include "platform/platform.h"', "formats includes platform/"),
            ("formats/map.h", '#include "book/book.h"', "formats includes book/"),
            ("sync/plan.cpp", '#include "helpers/helpers.h"', "sync includes helpers/"),
            ("book/data.cpp", '#include "sync/sync.h"', "book includes sync/"),
            ("helpers/keys.cpp", '#include "addressbook/addressbook.h"', "helpers includes"),
            ("base/cp852.cpp", '#include "platform/platform.h"', "base includes platform/"),
            ("formats/x.cpp", '#include "../platform/platform.h"', "formats includes ../platform"),
            ("addressbook/menu.cpp", '#include "adresar-tool/adresar-tool.h"', "addressbook"),
        ]
        for path, line, told in cases:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as tmp:
                tree = Fixture(tmp)
                tree.write(path, f"// a file\n{line}\n")
                done = tree.run()
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(f"{path}:2: {told}", done.stdout)

    def test_links_up_or_sideways_are_refused(self):
        cases = [("formats", "platform"), ("sync", "book"), ("platform", "helpers"),
                 ("book", "formats"), ("helpers", "book"), ("base", "platform")]
        for layer, used in cases:
            with self.subTest(layer=layer, used=used), tempfile.TemporaryDirectory() as tmp:
                tree = Fixture(tmp)
                tree.links[layer] = [f"{used}_lib"]
                done = tree.run()
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertEqual(done.stdout,
                                 f"target {layer}_lib of {layer} links {used}_lib of {used}\n")

    def test_a_layer_without_sources_or_targets_is_no_pass(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = Fixture(tmp)
            os.remove(os.path.join(tmp, "sync", "sync.h"))
            del tree.links["sync"]
            done = tree.run()
            self.assertEqual(done.returncode, 1)
            self.assertIn("sync/: no sources found", done.stdout)
            self.assertIn("sync/: no CMake target", done.stdout)


if __name__ == "__main__":
    unittest.main()
