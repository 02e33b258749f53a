"""The Debian packages, never installed into this machine: what each one holds and
declares, what lintian says of them, the programs and the Python client run from
the packages unpacked into a temporary root, and the services as systemd reads
them.

Environment (set by the build's test definition): LN_PACKAGES_DIR (made by
scripts/package), LN_PACKAGE_VERSION, LN_LIBRARY_PACKAGE, LN_TOOLS (the
command-line programs this tree builds, comma-separated).
"""

import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import tempfile
import unittest

PACKAGES_DIR = os.environ["LN_PACKAGES_DIR"]
VERSION = os.environ["LN_PACKAGE_VERSION"]
LIBRARY = os.environ["LN_LIBRARY_PACKAGE"]
TOOLS = [t for t in os.environ["LN_TOOLS"].split(",") if t]
MULTIARCH = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True,
                           text=True).stdout.strip() if shutil.which("dpkg-architecture") else ""
LIBDIR = "usr/lib/" + MULTIARCH

if not shutil.which("dpkg-deb"):
    print("SKIPPED: dpkg-deb is missing, so there are no Debian packages to check")
    sys.exit(77)


def tool_files(tool):
    return ["usr/bin/" + tool, "usr/share/man/man1/%s.1.gz" % tool]


# package: (architecture, files it must hold, packages it must depend on)
EXPECTED = {
    LIBRARY: ("any", [LIBDIR + "/libSupplyLinkProj.so.1"], []),
    "libsupplylinkproj-dev": ("any", [
        "usr/include/SupplyLinkProj/supplylink.h",
        "usr/include/SupplyLinkProj/supplylink_version.h",
        "usr/include/SupplyLinkProj/SupplyLinkProj.json",
        LIBDIR + "/libSupplyLinkProj.so",
        LIBDIR + "/pkgconfig/SupplyLinkProj.pc",
        LIBDIR + "/cmake/SupplyLinkProj/SupplyLinkProjConfig.cmake",
        LIBDIR + "/cmake/SupplyLinkProj/SupplyLinkProjTargets.cmake",
    ], [LIBRARY]),
    "ln4300": ("any", [
        "usr/bin/ln4300",
        "usr/libexec/ln4300/LN4300",
        "usr/share/applications/ln4300.desktop",
        "usr/share/icons/hicolor/128x128/apps/ln4300.png",
        "usr/share/ln4300/PowerType.dat",
        "usr/share/ln4300/LN4300.html",
        "usr/share/man/man1/ln4300.1.gz",
    ], [LIBRARY, "libqt5widgets5", "libc6"]),
    "ln4300-tools": ("any", sum((tool_files(t) for t in TOOLS), []) + (
        ["lib/systemd/system/ln4300-scpi@.service"] if "ln4300-scpi" in TOOLS else []) + (
        ["lib/systemd/system/ln4300-mqtt.service", "etc/default/ln4300-mqtt"]
        if "ln4300-mqtt" in TOOLS else []), [LIBRARY, "libc6", "libstdc++6"]),
    "python3-supplylink": ("all", [
        "usr/lib/python3/dist-packages/supplylink.py",
        "usr/share/doc/python3-supplylink/examples/find_supply.py",
    ], [LIBRARY, "python3"]),
}


def package_file(package):
    found = glob.glob(os.path.join(PACKAGES_DIR, "%s_*.deb" % package))
    if len(found) != 1:
        raise AssertionError("expected one %s package in %s, found %s"
                             % (package, PACKAGES_DIR, found))
    return found[0]


def field(package, name):
    return subprocess.run(["dpkg-deb", "--field", package_file(package), name],
                          capture_output=True, text=True, check=True).stdout.strip()


def members(package):
    """The package's data members: (path without './', tar member)."""
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", package_file(package)],
                          capture_output=True, check=True).stdout
    with tempfile.TemporaryFile() as file:
        file.write(data)
        file.seek(0)
        with tarfile.open(fileobj=file) as tar:
            return [(m.name[2:] if m.name.startswith("./") else m.name, m)
                    for m in tar.getmembers()]


def depends(package):
    """The package names of Depends, without versions or alternatives."""
    return {re.split(r"[ (]", part.strip())[0]
            for alternative in field(package, "Depends").split(",")
            for part in alternative.split("|") if part.strip()}


class Contents(unittest.TestCase):
    def test_each_package_holds_and_declares_what_it_must(self):
        for package, (architecture, files, needs) in EXPECTED.items():
            with self.subTest(package=package):
                info = subprocess.run(["dpkg-deb", "--info", package_file(package)],
                                      capture_output=True, text=True, check=True).stdout
                self.assertIn("Package: %s\n" % package, info)
                self.assertEqual(field(package, "Version"), VERSION)
                if architecture == "all":
                    self.assertEqual(field(package, "Architecture"), "all")
                else:
                    self.assertNotEqual(field(package, "Architecture"), "all")
                names = {name for name, _ in members(package)}
                doc = "usr/share/doc/%s/" % package
                for path in files + [doc + "copyright", doc + "changelog.gz"]:
                    self.assertIn(path, names)
                self.assertLessEqual(set(needs), depends(package))

    def test_the_library_package_holds_the_soname_and_tells_dpkg_shlibdeps(self):
        with tempfile.TemporaryDirectory() as control:
            subprocess.run(["dpkg-deb", "--control", package_file(LIBRARY), control],
                           check=True)
            with open(os.path.join(control, "shlibs")) as shlibs:
                self.assertRegex(shlibs.read(), r"libSupplyLinkProj 1 %s \(>= %s\)"
                                 % (re.escape(LIBRARY), re.escape(VERSION)))
            with open(os.path.join(control, "triggers")) as triggers:
                self.assertIn("activate-noawait ldconfig", triggers.read())
        names = {name for name, _ in members(LIBRARY)}
        self.assertNotIn(LIBDIR + "/libSupplyLinkProj.so", names)  # the -dev package's

    def test_nothing_grants_more_than_the_dialout_group(self):
        for package in EXPECTED:
            for name, member in members(package):
                with self.subTest(package=package, file=name):
                    self.assertEqual((member.uid, member.gid), (0, 0))
                    self.assertFalse(member.mode & (stat.S_ISUID | stat.S_ISGID))
                    if not member.issym():
                        self.assertFalse(member.mode & stat.S_IWOTH)
                    # Access to the ports is the dialout group's; a device rule
                    # would only be wanted to name a device by its USB IDs.
                    self.assertNotRegex(name, r"(^|/)udev/")
                    self.assertNotRegex(name, r"^(etc/sudoers|etc/polkit|usr/share/polkit)")

    def test_no_installed_program_carries_a_library_search_path(self):
        # The library lies in a folder the dynamic linker searches; a search path
        # in a packaged program would only override the system's.
        with tempfile.TemporaryDirectory() as root:
            for package in EXPECTED:
                subprocess.run(["dpkg-deb", "-x", package_file(package), root], check=True)
            for folder, _, files in os.walk(root):
                for name in files:
                    path = os.path.join(folder, name)
                    with open(path, "rb") as file:
                        if os.path.islink(path) or file.read(4) != b"\x7fELF":
                            continue
                    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True,
                                             text=True, check=True).stdout
                    with self.subTest(file=os.path.relpath(path, root)):
                        self.assertNotRegex(dynamic, r"\((RPATH|RUNPATH)\)")


class Lintian(unittest.TestCase):
    def test_lintian_reports_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is missing (scripts/deps installs it)")
        debs = [package_file(p) for p in EXPECTED]
        done = subprocess.run(["lintian", "--no-tag-display-limit", *debs],
                              capture_output=True, text=True)
        report = done.stdout + done.stderr
        print(report or "lintian: no tag", file=sys.stderr)
        errors = [line for line in report.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])


class Unpacked(unittest.TestCase):
    """The packages' files unpacked into a temporary root, run from there."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.folder.name, "root")
        for package in EXPECTED:
            subprocess.run(["dpkg-deb", "-x", package_file(package), cls.root], check=True)
        # Only the folders an installed system would search; no registration file
        # of the user's is read, and no port but the simulator's is seen.
        cls.env = {key: value for key, value in os.environ.items()
                   if not key.startswith(("SUPPLYLINK_", "LD_", "PYTHON"))}
        cls.env["HOME"] = cls.folder.name
        cls.env["XDG_DATA_HOME"] = os.path.join(cls.folder.name, "data")
        cls.env["PYTHONDONTWRITEBYTECODE"] = "1"
        cls.com1 = os.path.join(cls.folder.name, "COM1")
        for port in range(1, 11):
            cls.env["SUPPLYLINK_COM%d" % port] = cls.com1 if port == 1 else ""
        cls.sim = subprocess.Popen([cls.program("ln4300-sim"), "--no-log", "--pc-control",
                                    "--model", "4303A", "--link", cls.com1],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if not cls.sim.stdout.readline().strip():
            raise RuntimeError("the unpacked simulator did not start")

    @classmethod
    def tearDownClass(cls):
        cls.sim.terminate()
        cls.sim.wait(timeout=10)
        cls.folder.cleanup()

    @classmethod
    def program(cls, name):
        return os.path.join(cls.root, "usr/bin", name)

    def run_in_root(self, command, env):
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def test_programs_answer_help_from_the_root(self):
        # ln4300-ctl links the library: the root's library folder stands in for
        # the system's.
        env = dict(self.env, LD_LIBRARY_PATH=os.path.join(self.root, LIBDIR))
        for tool in TOOLS:
            with self.subTest(tool=tool):
                self.assertIn("Usage: " + tool, self.run_in_root([self.program(tool), "--help"],
                                                                 env))

    def test_ctl_reads_the_simulator_from_the_root(self):
        env = dict(self.env, LD_LIBRARY_PATH=os.path.join(self.root, LIBDIR))
        status = self.run_in_root([self.program("ln4300-ctl"), "--port", "1", "status"], env)
        self.assertIn("4303A", status)

    def test_python_client_finds_its_library_by_itself(self):
        # The module's folder on the path and nothing else: no SUPPLYLINK_LIBRARY,
        # no LD_LIBRARY_PATH, no registration.
        env = dict(self.env, PYTHONPATH=os.path.join(self.root, "usr/lib/python3/dist-packages"))
        script = "\n".join([
            "import supplylink",
            "with supplylink.SupplyLink() as link:",
            "    replies = []",
            "    link.on_receive_data = lambda: replies.append(link.get_power_new_data_flag())",
            "    link.set_power_is_single(2)",
            "    link.set_power_address(0)",
            "    link.run(until=lambda: supplylink.REPLY_MODEL in replies, timeout=20)",
            "    print(supplylink.find_library())",
            "    print(link.get_power_model().rstrip('\\0'))",
            "    link.set_comm_stop()",
        ])
        out = self.run_in_root(["/usr/bin/python3", "-c", script], env).splitlines()
        self.assertEqual(os.path.commonpath([out[0], self.root]), self.root)
        self.assertEqual(out[1], "4303A")


class Services(unittest.TestCase):
    def test_systemd_accepts_the_units(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is missing")
        names = [n for n, _ in members("ln4300-tools") if n.startswith("lib/systemd/system/")
                 and n.endswith(".service")]
        self.assertTrue(names)
        with tempfile.TemporaryDirectory() as folder:
            root = os.path.join(folder, "root")
            subprocess.run(["dpkg-deb", "-x", package_file("ln4300-tools"), root], check=True)
            for name in names:
                with self.subTest(unit=name):
                    with open(os.path.join(root, name)) as file:
                        unit = file.read()
                    for setting in ("User=root", "PrivateDevices=yes"):
                        self.assertNotIn(setting, unit)
                    for setting in ("SupplementaryGroups=dialout", "NoNewPrivileges=yes",
                                    "ProtectSystem=strict", "ProtectHome=yes", "PrivateTmp=yes",
                                    "DevicePolicy=closed", "DeviceAllow=char-ttyUSB rw",
                                    "Restart=on-failure"):
                        self.assertIn(setting, unit)
                    # Checked as it would run from the root: its programs and its
                    # manual page are the root's. A template is checked as instance 1.
                    unit = unit.replace("/usr/bin/", os.path.join(root, "usr/bin/"))
                    checked = os.path.join(folder, os.path.basename(name).replace("@.", "@1."))
                    with open(checked, "w") as file:
                        file.write(unit)
                    env = dict(os.environ, MANPATH=os.path.join(root, "usr/share/man"))
                    done = subprocess.run(["systemd-analyze", "verify", checked], env=env,
                                          capture_output=True, text=True)
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                    security = subprocess.run(
                        ["systemd-analyze", "security", "--offline=yes", checked],
                        capture_output=True, text=True).stdout.strip().splitlines()
                    print(os.path.basename(name), security[-1] if security else "",
                          file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
