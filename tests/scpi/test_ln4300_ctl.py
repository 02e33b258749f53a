"""ln4300-ctl against the simulated supply: every command, its output and its
exit code."""

import csv
import datetime
import os
import tempfile
import unittest

from scpi_fixture import Simulator, run_ctl

OK, REFUSED, NO_SUPPLY, USAGE = 0, 1, 2, 64


class AgainstTheSimulator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sim = Simulator("--model", "4305A", "--pc-control", "--load", "10")

    @classmethod
    def tearDownClass(cls):
        cls.sim.close()

    def ctl(self, *arguments, expect=OK):
        done = run_ctl(self.sim.slave, *arguments)
        self.assertEqual(done.returncode, expect, done.stdout + done.stderr)
        return done

    def test_find_names_the_port_model_and_version(self):
        done = self.ctl("find")
        self.assertEqual(done.stdout, "COM1: model 4305A, version 10 (60 V, 5 A)\n")

    def test_set_output_and_status(self):
        self.assertEqual(self.ctl("set", "--voltage", "5", "--current", "1.25").stdout,
                         "Set 5.000 V 1.250 A\n")
        self.assertEqual(self.ctl("--port", "1", "output", "on").stdout, "Output on\n")
        status = self.ctl("status").stdout
        self.assertIn("Model:       4305A (version 10)", status)
        self.assertIn("Output:      on", status)
        self.assertIn("Control:     PC", status)
        self.assertIn("Set-points:  5.000 V  1.250 A  (voltage limit 60.000 V)", status)
        self.ctl("output", "off")
        self.assertIn("Output:      off", self.ctl("status").stdout)

    def test_log_writes_a_csv_that_reads_back(self):
        self.ctl("set", "--voltage", "3", "--current", "1")
        self.ctl("output", "on")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "readings.csv")
            self.ctl("log", "--csv", path, "--interval", "0.25", "--duration", "1.5")
            with open(path, newline="") as file:
                rows = list(csv.DictReader(file))
        self.ctl("output", "off")
        self.assertEqual(len(rows), 7)  # 0, 0.25, ... 1.5 s
        self.assertEqual(list(rows[0].keys()), ["time", "seconds", "voltage", "current", "mode"])
        seconds = [float(r["seconds"]) for r in rows]
        self.assertEqual(seconds, sorted(seconds))
        self.assertLess(abs(seconds[-1] - 1.5), 0.2)
        times = [datetime.datetime.fromisoformat(r["time"]) for r in rows]
        self.assertTrue(all(t.tzinfo is not None for t in times))
        self.assertAlmostEqual((times[-1] - times[0]).total_seconds(), seconds[-1] - seconds[0],
                               delta=0.05)
        # 3 V across 10 ohms, within the 1 A limit: constant voltage once settled.
        self.assertAlmostEqual(float(rows[-1]["voltage"]), 3.0, delta=0.05)
        self.assertAlmostEqual(float(rows[-1]["current"]), 0.3, delta=0.02)
        self.assertEqual(rows[-1]["mode"], "CV")

    def test_refusals_exit_with_1(self):
        done = self.ctl("set", "--voltage", "100", expect=REFUSED)
        self.assertIn("value out of range", done.stderr)
        self.sim.console("pc off")
        try:
            done = self.ctl("output", "on", expect=REFUSED)
            self.assertIn("not under PC control", done.stderr)
            self.ctl("remote", "on")
        finally:
            self.sim.console("pc on")


class WithoutASupply(unittest.TestCase):
    def test_no_port_at_all_exits_with_2(self):
        for arguments in (["status"], ["find"], ["--port", "3", "--timeout", "1", "status"]):
            done = run_ctl("", *arguments)
            self.assertEqual(done.returncode, NO_SUPPLY, arguments)
            self.assertIn("no supply answered", done.stderr)

    def test_wrong_usage_exits_with_64(self):
        for arguments in ([], ["bogus"], ["set"], ["set", "--voltage", "x"],
                          ["output", "maybe"], ["log", "--interval", "1"],
                          ["log", "--csv", "f", "--interval", "0.05"], ["status", "--voltage", "1"],
                          ["--port", "0", "status"], ["find", "--port", "2"]):
            done = run_ctl("", *arguments)
            self.assertEqual(done.returncode, USAGE, arguments)
            self.assertTrue(done.stderr.startswith("ln4300-ctl: "), arguments)

    def test_help_exits_with_0(self):
        done = run_ctl("", "--help")
        self.assertEqual(done.returncode, OK)
        self.assertIn("Exit codes", done.stdout)


if __name__ == "__main__":
    unittest.main()
