"""The installed programs and the Debian package, as a user and another program's author meet
them: an install into a temporary prefix; the example program built against it through CMake's
find_package and through pkg-config, and run; the prefix moved elsewhere and used again; the
manual pages through mandoc -Tlint; the installed address book saving an entry; the Debian
package checked by lintian, unpacked with dpkg-deb -x (never installed) and its address book
run from there.

    BUILD_DIR=build-test ADRESAR_DEB=build-deb/adresar_1.0.0_amd64.deb python3 test_install.py
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import SAVE_QUESTION, read, record  # noqa: E402
from ptyrun import DOWN, ENTER, ESC, MENU, Session  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.abspath(os.environ.get("BUILD_DIR", os.path.join(ROOT, "build-test")))
DEB = os.environ.get("ADRESAR_DEB") or next(iter(sorted(glob.glob(
    os.path.join(ROOT, "build-deb", "adresar_*.deb")))), "")
EXAMPLE = os.path.join(ROOT, "examples", "console-menu")
MANUALS = ["adresar.1", "adresar-tool.1", "adresar-helpers.3"]
with open(os.path.join(ROOT, "CMakeLists.txt")) as cmake_lists:
    VERSION = re.search(r"project\(adresar VERSION ([0-9.]+)", cmake_lists.read()).group(1)


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=600, **kw)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="adresar-install-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        done = run(["cmake", "--install", BUILD, "--prefix", cls.prefix])
        assert done.returncode == 0, done.stdout + done.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def build_with_cmake(self, prefix, name):
        out = os.path.join(self.tmp, name)
        for argv in (["cmake", "-S", EXAMPLE, "-B", out, f"-DCMAKE_PREFIX_PATH={prefix}"],
                     ["cmake", "--build", out]):
            done = run(argv)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return os.path.join(out, "console-menu")

    def build_with_pkg_config(self, prefix, name):
        libdir = glob.glob(os.path.join(prefix, "lib*", "**", "pkgconfig"), recursive=True)[0]
        env = dict(os.environ, PKG_CONFIG_PATH=libdir)
        flags = run(["pkg-config", "--cflags", "--libs", "adresar-helpers"], env=env)
        self.assertEqual(flags.returncode, 0, flags.stderr)
        out = os.path.join(self.tmp, name)
        done = run(["c++", "-std=c++20", os.path.join(EXAMPLE, "menu.cpp"),
                    *flags.stdout.split(), "-o", out])
        self.assertEqual(done.returncode, 0, done.stderr)
        return out

    def choose(self, program, keys, chosen, code):
        with Session([program]) as s:
            s.expect(b"Esc leaves.")
            s.expect(b"Water")
            s.wait_for_key_mode()
            for key in keys:
                s.send(key)
            s.expect(chosen)
            self.assertEqual(s.wait(), code)

    def test_the_example_builds_through_find_package_and_pkg_config_and_runs(self):
        for how in ("cmake", "pkg-config"):
            with self.subTest(how=how):
                build = self.build_with_cmake if how == "cmake" else self.build_with_pkg_config
                program = build(self.prefix, "menu-" + how)
                self.choose(program, [DOWN, ENTER], b"Chosen: Tea", 0)
                self.choose(program, [b"3", ENTER], b"Chosen: Water", 0)
                self.choose(program, [ESC], b"Nothing chosen.", 1)

    def test_the_installed_tree_can_be_moved(self):
        moved = os.path.join(self.tmp, "moved", "elsewhere")
        shutil.copytree(self.prefix, moved, symlinks=True)
        for build in (self.build_with_cmake, self.build_with_pkg_config):
            program = build(moved, "moved-" + build.__name__)
            self.choose(program, [ENTER], b"Chosen: Coffee", 0)

    def test_the_header_needs_nothing_but_itself(self):
        header = os.path.join(self.prefix, "include", "adresar", "helpers.h")
        done = run(["c++", "-std=c++17", "-fsyntax-only", "-x", "c++", header])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertFalse(glob.glob(os.path.join(self.prefix, "include", "**", "*platform*"),
                                   recursive=True))

    def test_the_manual_pages_pass_mandoc_lint(self):
        if shutil.which("mandoc") is None:
            self.fail("mandoc is not installed (tools/install-deps installs it)")
        installed = sorted(glob.glob(os.path.join(self.prefix, "share", "man", "man*", "*.gz")))
        self.assertEqual([os.path.basename(p) for p in installed],
                         ["adresar-tool.1.gz", "adresar.1.gz", "adresar-helpers.3.gz"])
        for page in [os.path.join(ROOT, "man", m) for m in MANUALS]:
            with self.subTest(page=os.path.basename(page)):
                # From the pages' folder, where mandoc finds the pages they refer to.
                done = run(["mandoc", "-Tlint", page], cwd=os.path.dirname(page))
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_the_installed_programs_run_from_the_prefix(self):
        done = run([os.path.join(self.prefix, "bin", "adresar-tool"), "--version"])
        self.assertEqual(done.stdout, f"adresar-tool {VERSION}\n")
        save_an_entry(self, os.path.join(self.prefix, "bin", "adresar"), self.tmp)


def save_an_entry(test, program, tmp):
    """Starts the address book in a new folder and saves one entry with Czech letters."""
    folder = tempfile.mkdtemp(dir=tmp)
    with Session([program], cwd=folder, env={"LANG": "C.UTF-8"}) as s:
        s.expect(MENU)
        s.send(b"1")
        s.expect(b"Titul:")
        s.send("Ing. Jiří Dvořák Dlouhá 12 11000 j@d.cz www.d.cz 222 777\r".encode())
        s.expect("Uložit?".encode())
        s.send(b"a")
        s.expect_count(MENU, 2)
        s.send(b"0")
        test.assertEqual(s.wait(), 0)
    words = ["Ing.", "Jiří", "Dvořák", "Dlouhá", "12", "11000", "j@d.cz", "www.d.cz", "222", "777"]
    test.assertEqual(read(os.path.join(folder, "adresar.dat")),
                     bytes(323) + record(*[w.encode("cp852") for w in words]))


class DebianPackage(unittest.TestCase):
    def setUp(self):
        if not DEB or not os.path.exists(DEB):
            self.fail("no package: make deb, or ADRESAR_DEB")
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name

    def test_lintian_reports_no_error_and_no_warning(self):
        if shutil.which("lintian") is None:
            self.fail("lintian is not installed (tools/install-deps installs it)")
        done = run(["lintian", DEB])
        told = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(told, [])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_unpacked_it_holds_everything_and_its_address_book_runs(self):
        unpacked = os.path.join(self.tmp, "root")
        done = run(["dpkg-deb", "-x", DEB, unpacked])
        self.assertEqual(done.returncode, 0, done.stderr)
        files = {os.path.relpath(os.path.join(d, f), unpacked)
                 for d, _, names in os.walk(unpacked) for f in names}
        for expected in ["usr/bin/adresar", "usr/bin/adresar-tool", "usr/include/adresar/helpers.h",
                         "usr/share/man/man1/adresar.1.gz", "usr/share/man/man1/adresar-tool.1.gz",
                         "usr/share/man/man3/adresar-helpers.3.gz", "usr/share/doc/adresar/copyright",
                         "usr/share/doc/adresar/changelog.gz"]:
            self.assertIn(expected, files)
        for suffix in ("libadresar-helpers.a", "adresar-helpers.pc", "adresarConfig.cmake"):
            self.assertTrue(any(f.endswith(suffix) for f in files), suffix)
        depends = run(["dpkg-deb", "-f", DEB, "Depends"]).stdout
        self.assertIn("libc6", depends)  # computed from the binaries
        save_an_entry(self, os.path.join(unpacked, "usr", "bin", "adresar"), self.tmp)


if __name__ == "__main__":
    unittest.main()
