"""The built LN4300 program started as a user starts it: from a folder that has
nothing to do with it and with a data folder it has never seen. It must find
the files it ships with, seed its working folder, find the simulated supply and
poll it.

Environment (set by the build's test definition): LN4300_PROGRAM, LN4300_SIM.
"""

import os
import signal
import subprocess
import tempfile
import time
import unittest

PROGRAM = os.environ["LN4300_PROGRAM"]
SIM = os.environ["LN4300_SIM"]

# Needed at start, or shipped for the About box, the help and the translations.
SEEDED = ["Config.dat", "PowerType.dat", "CountryName.Txt", "German.Lng", "Chinese.Lng",
          "IniFile.ini", "Cover.bmp", "About.bmp", "Icon.ico", "LN4300.html"]
STATUS_QUERY = " RX AA 00 26"
MODEL_QUERY = " RX AA 00 31"
# Qt's offscreen plugin never frees its screen objects (the widget tests tell the
# leak sanitizer the same in tests/support/OffscreenLeaks.cpp). Its frames show
# only in full stacks, so a sanitizer build of the program unwinds them fully;
# other builds ignore the variable.
OFFSCREEN_LEAKS = "leak:libqoffscreen.so\n"


class ProgramStart(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory(prefix="ln-start-")
        self.addCleanup(self.root.cleanup)
        self.log = os.path.join(self.root.name, "traffic.log")
        # The user's folder, where the port is named as the README does: ./COM1.
        self.elsewhere = self.path("elsewhere")
        os.makedirs(self.elsewhere)
        self.sim = subprocess.Popen([SIM, "--model", "4310H", "--pc-control", "--log", self.log,
                                     "--link", os.path.join(self.elsewhere, "COM1")],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.stop, self.sim)
        self.assertTrue(self.sim.stdout.readline().strip(), "the simulator did not start")

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        try:
            return process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            return process.wait()

    def path(self, *parts):
        return os.path.join(self.root.name, *parts)

    def traffic(self):
        with open(self.log, encoding="utf-8") as text:
            return text.read()

    def run_program(self, args, extra_env):
        runtime = self.path("runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if k != "LN4300_WORKDIR"}
        suppressions = self.path("offscreen-leaks.supp")
        with open(suppressions, "w", encoding="ascii") as text:
            text.write(OFFSCREEN_LEAKS)
        env.update(QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                   XDG_DATA_HOME=self.path("xdg"),
                   LSAN_OPTIONS="suppressions=%s:fast_unwind_on_malloc=0" % suppressions,
                   **extra_env)
        for port in range(1, 11):
            env["SUPPLYLINK_COM%d" % port] = "./COM1" if port == 1 else ""
        before = len(self.traffic())
        errors = open(self.path("program.stderr"), "w+", encoding="utf-8")
        self.addCleanup(errors.close)
        program = subprocess.Popen([PROGRAM, *args], cwd=self.elsewhere, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=errors)
        # The model first, then the status poll; three polls show it keeps polling.
        def polls():
            traffic = self.traffic()[before:]
            model = traffic.find(MODEL_QUERY)
            return 0 if model < 0 else traffic.count(STATUS_QUERY, model)

        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and program.poll() is None and polls() < 3:
            time.sleep(0.2)
        polled = polls()
        self.assertEqual(self.stop(program), 0)
        errors.seek(0)
        stderr = errors.read()
        for failure in ("File not found", "Cannot open file", "Cannot create"):
            self.assertNotIn(failure, stderr)
        self.assertGreaterEqual(polled, 3, "the program did not poll the supply; stderr:\n" + stderr)
        self.assertEqual(os.listdir(self.elsewhere), ["COM1"],
                         "the program wrote into the current folder")

    def assert_seeded(self, folder):
        for name in SEEDED:
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)

    def test_seeds_the_working_folder_it_is_told_or_the_users_data_folder(self):
        cases = [
            ("XDG_DATA_HOME", [], {}, self.path("xdg", "LN4300")),
            ("LN4300_WORKDIR", [], {"LN4300_WORKDIR": self.path("bench", "a")},
             self.path("bench", "a")),
            ("--workdir", ["--workdir", self.path("bench", "b")], {}, self.path("bench", "b")),
        ]
        for name, args, env, folder in cases:
            with self.subTest(name):
                self.run_program(args, env)
                self.assert_seeded(folder)
        self.assertEqual(sorted(os.listdir(self.path("bench"))), ["a", "b"])

    def test_keeps_the_users_files(self):
        work = self.path("xdg", "LN4300")
        os.makedirs(work)
        with open(os.path.join(work, "IniFile.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Config]\nCompany=Our lab\n")
        self.run_program([], {})
        self.assert_seeded(work)
        with open(os.path.join(work, "IniFile.ini"), encoding="utf-8") as ini:
            self.assertEqual(ini.read(), "[Config]\nCompany=Our lab\n")


if __name__ == "__main__":
    unittest.main()
