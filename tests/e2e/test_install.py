"""The installed programs and the Debian package, as a user and another program's author meet
them: an install into a temporary prefix; the example program built against it through CMake's
find_package and through pkg-config, and run; the prefix moved elsewhere and used again; the
manual pages through mandoc -Tlint; the installed address book saving an entry; the Debian
package checked by lintian, its dependencies, unpacked with dpkg-deb -x (never installed) and
its address book run from there. And a newcomer's first steps in a copy of the checkout, as a
user without root (nobody) on a machine without the tests' tools (hidden in a mount namespace of
the test's own): make install PREFIX=$HOME/.local, make uninstall, and make -C CHECKOUT run
typed in another folder. That part needs root, to hide the tools and to become nobody.

    BUILD_DIR=build-test ADRESAR_DEB=build-deb/adresar_1.0.0_amd64.deb python3 test_install.py
"""

import glob
import os
import pwd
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

    def test_the_shell_completion_is_where_bash_and_zsh_look_under_the_prefix(self):
        tool = os.path.join(self.prefix, "bin", "adresar-tool")
        for shell, path in (("bash", "share/bash-completion/completions/adresar-tool"),
                            ("zsh", "share/zsh/site-functions/_adresar-tool")):
            with self.subTest(shell=shell):
                with open(os.path.join(self.prefix, path)) as f:
                    self.assertEqual(f.read(), run([tool, "--completion", shell]).stdout)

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
                         "usr/share/doc/adresar/changelog.gz",
                         "usr/share/bash-completion/completions/adresar-tool",
                         "usr/share/zsh/vendor-completions/_adresar-tool"]:
            self.assertIn(expected, files)
        for suffix in ("libadresar-helpers.a", "adresar-helpers.pc", "adresarConfig.cmake"):
            self.assertTrue(any(f.endswith(suffix) for f in files), suffix)
        depends = run(["dpkg-deb", "-f", DEB, "Depends"]).stdout
        self.assertIn("libc6", depends)  # computed from the binaries
        save_an_entry(self, os.path.join(unpacked, "usr", "bin", "adresar"), self.tmp)

    def test_depends_names_each_package_once_at_what_the_programs_need(self):
        unpacked = os.path.join(self.tmp, "root")
        self.assertEqual(run(["dpkg-deb", "-x", DEB, unpacked]).returncode, 0)
        programs = [os.path.join(unpacked, "usr", "bin", p) for p in ("adresar", "adresar-tool")]
        depends = versions_of(run(["dpkg-deb", "-f", DEB, "Depends"]).stdout.strip())
        self.assertEqual(len(depends), len({name for name, _ in depends}), depends)
        # What dpkg-shlibdeps finds from the symbols the programs use (it wants a debian/control).
        os.makedirs(os.path.join(self.tmp, "debian"))
        open(os.path.join(self.tmp, "debian", "control"), "w").close()
        found = run(["dpkg-shlibdeps", "-O", *programs], cwd=self.tmp)
        self.assertEqual(found.returncode, 0, found.stderr)
        needed = versions_of(found.stdout.strip().removeprefix("shlibs:Depends="))
        # A program with packed relocations needs the C library that reads them, which no
        # symbol says.
        if any("GLIBC_ABI_DT_RELR" in run(["readelf", "-V", p]).stdout for p in programs):
            needed.append(("libc6", "2.36"))
        # And the packages of the libraries the tool loads when it first needs them (list --sort:
        # ICU; qr: libqrencode), which no symbol says either.
        for library in ("libicui18n.so", "libqrencode.so"):
            path = os.path.realpath(os.path.join("/usr/lib", run(["gcc", "-print-multiarch"])
                                                 .stdout.strip(), library))
            owner = run(["dpkg", "-S", path]).stdout.split(":")[0]
            self.assertTrue(owner, path)
            needed.append((owner, None))
        listed = dict(depends)
        for name, version in needed:
            with self.subTest(package=name):
                self.assertIn(name, listed)
                if version:
                    self.assertTrue(listed[name] and version_at_least(listed[name], version),
                                    f"{name} {listed[name]} in {depends}, needs {version}")


def versions_of(depends):
    """[(package, version or None)] of a Depends field with no alternatives."""
    items = []
    for item in depends.split(", "):
        match = re.fullmatch(r"([a-z0-9.+-]+)(?: \(>= ([^)]+)\))?", item)
        assert match, f"an entry not of the form 'name (>= version)': {item!r}"
        items.append((match.group(1), match.group(2)))
    return items


def version_at_least(version, least):
    return subprocess.run(["dpkg", "--compare-versions", version, "ge", least]).returncode == 0


# What the tests, the benchmarks and the packages use, and building does not: hidden from the
# newcomer. The programs are left off the newcomer's PATH (a folder of links to every other
# program of a user's PATH); the folders of GoogleTest, Google Benchmark and vobject are covered
# with an empty folder in a mount namespace, where CMake's find_package and the scripts look.
TEST_TOOLS = ["tmux", "strace", "khard", "abook", "neomutt", "vdirsyncer", "radicale", "mandoc",
              "pkg-config", "lintian", "clang++", "gnuplot", "dpkg-shlibdeps", "dpkg-buildflags"]
TEST_FOLDERS = ["/usr/include/gtest", "/usr/include/gmock", "/usr/src/googletest",
                "/usr/include/benchmark", "/usr/lib/python3/dist-packages/vobject",
                *glob.glob("/usr/lib/*/cmake/GTest"), *glob.glob("/usr/lib/cmake/GTest")]
USER_PATH = ["/usr/local/bin", "/usr/bin", "/bin"]
JOBS = os.environ.get("JOBS") or str(os.cpu_count())


def path_without_test_tools(folder):
    os.mkdir(folder)
    for bin_folder in USER_PATH:
        for name in sorted(os.listdir(bin_folder)) if os.path.isdir(bin_folder) else []:
            link = os.path.join(folder, name)
            if name not in TEST_TOOLS and not os.path.lexists(link):
                os.symlink(os.path.join(bin_folder, name), link)


class Newcomer(unittest.TestCase):
    """A copy of the checkout worked by nobody, without root and without the tests' tools."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise AssertionError("needs root: to hide the tests' tools and to become nobody")
        for tool in ("unshare", "setpriv", "mount"):
            assert shutil.which(tool), f"{tool} is missing (util-linux, mount)"
        cls.user = pwd.getpwnam("nobody")
        cls.tmp = tempfile.mkdtemp(prefix="adresar-newcomer-")
        cls.checkout = os.path.join(cls.tmp, "checkout")
        copy_checkout(ROOT, cls.checkout)
        cls.home = os.path.join(cls.tmp, "home")
        os.makedirs(os.path.join(cls.home, "book"))
        cls.path = os.path.join(cls.tmp, "bin")
        path_without_test_tools(cls.path)
        cls.empty_folder = os.path.join(cls.tmp, "hidden-folder")
        os.mkdir(cls.empty_folder)
        for folder, _, files in os.walk(cls.tmp):
            for path in [folder, *(os.path.join(folder, f) for f in files)]:
                os.lchown(path, cls.user.pw_uid, cls.user.pw_gid)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def as_newcomer(self, command, folder):
        """argv that runs the shell command in folder as nobody, with the tests' tools hidden."""
        hide = [f"mount --bind {self.empty_folder} {path}" for path in TEST_FOLDERS
                 if os.path.isdir(path)]
        become = ("exec setpriv --reuid=nobody --regid=nogroup --clear-groups env -i "
                  f"HOME={self.home} PATH={self.path} LANG=C.UTF-8 TERM=xterm "
                  'bash -c "cd \\"\\$0\\" && $1" "$0"')
        return ["unshare", "--mount", "sh", "-ec", " && ".join(hide + [become]), folder, command]

    def newcomer_runs(self, command, folder=None):
        done = run(self.as_newcomer(command, folder or self.home))
        self.assertEqual(done.returncode, 0, f"{command}:\n{done.stdout}{done.stderr}")
        return done.stdout + done.stderr

    def files_under(self, folder):
        return sorted(os.path.relpath(os.path.join(d, n), folder)
                      for d, dirs, files in os.walk(folder) for n in dirs + files)

    def test_the_tests_tools_are_hidden_and_the_user_is_not_root(self):
        told = self.newcomer_runs("id -u; for t in " + " ".join(TEST_TOOLS) +
                                  "; do command -v $t || true; done; ls /usr/include/gtest")
        self.assertEqual(told.strip(), str(self.user.pw_uid))

    def test_install_and_uninstall_into_the_home_folder(self):
        local = os.path.join(self.home, ".local")
        mine = os.path.join(local, "bin", "mine")  # a file the user had before
        self.newcomer_runs(f"mkdir -p {local}/bin && echo mine >{mine}")
        make = f"make -C {self.checkout} JOBS={JOBS}"
        told = self.newcomer_runs(f"{make} install PREFIX=$HOME/.local")
        self.assertIn("The tests are left out: GoogleTest", told)
        self.assertIn("bin/adresar-tool", self.files_under(local))
        version = self.newcomer_runs("$HOME/.local/bin/adresar-tool --version")
        self.assertEqual(version, f"adresar-tool {VERSION}\n")
        self.newcomer_runs(f"{make} uninstall")
        self.assertEqual(self.files_under(local), ["bin", "bin/mine"])

    def test_make_run_builds_both_programs_and_starts_the_book_where_it_was_typed(self):
        book = os.path.join(self.home, "book")
        argv = self.as_newcomer(f"make -C {self.checkout} run JOBS={JOBS}", book)
        with Session(argv, env={"LANG": "C.UTF-8"}) as s:
            # The menu once built, or make's failure at once.
            s.expect(re.compile(re.escape(MENU) + rb"|make: \*\*\*"), timeout=900)
            self.assertIn(MENU, s.output)
            s.send(b"1")
            s.expect(b"Titul:")
            s.send(b"Ing. Jan Novak Dlouha 12 11000 j@n.cz www.n.cz 222 777\r")
            s.expect("Uložit?".encode())
            s.send(b"a")
            s.expect_count(MENU, 2)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
        self.assertEqual(sorted(os.listdir(book)),
                         ["adresar.bak", "adresar.dat", "adresar.history"])
        self.assertFalse(os.path.exists(os.path.join(self.checkout, "adresar.dat")))
        for program in ("adresar", "adresar-tool"):
            self.assertTrue(os.access(os.path.join(self.checkout, "build", program), os.X_OK))


def copy_checkout(root, to):
    """The checkout's files as git knows them (tracked or new, the ignored left out), as a fresh
    clone of the work in progress; without git, the tree without its build folders."""
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode != 0:
        shutil.copytree(root, to, ignore=shutil.ignore_patterns("build", "build-*", ".git"))
        return
    for name in listed.stdout.decode().split("\0"):
        source = os.path.join(root, name)
        if name and os.path.lexists(source):
            os.makedirs(os.path.dirname(os.path.join(to, name)), exist_ok=True)
            shutil.copy2(source, os.path.join(to, name), follow_symlinks=False)


if __name__ == "__main__":
    unittest.main()
