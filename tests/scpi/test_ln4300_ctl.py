"""ln4300-ctl against the simulated supply: every command, its output and its
exit code."""

import csv
import datetime
import fcntl
import os
import tempfile
import threading
import time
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

    def test_on_and_off_are_taken_in_any_case_and_as_digits(self):
        for arguments, said in ((["output", "ON"], "Output on\n"),
                                (["output", "Off"], "Output off\n"),
                                (["output", "1"], "Output on\n"),
                                (["output", "0"], "Output off\n"),
                                (["remote", "ON"], "PC control on\n")):
            self.assertEqual(self.ctl(*arguments).stdout, said, arguments)

    def test_a_port_another_program_holds_is_reported_busy(self):
        holder = os.open(self.sim.slave, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            done = self.ctl("--port", "1", "status", expect=NO_SUPPLY)
            self.assertEqual(done.stderr, "ln4300-ctl: COM1 is busy: another program holds it\n")
            done = self.ctl("find", expect=NO_SUPPLY)
            self.assertEqual(done.stderr, "ln4300-ctl: no supply answered on COM1..COM10 "
                                          "(COM1 is busy: another program holds it)\n")
        finally:
            os.close(holder)
        self.ctl("--port", "1", "status")

    def test_log_rows_not_backed_by_a_fresh_status_say_no_reply(self):
        silenced = []

        def silence():
            silenced.append(datetime.datetime.now().astimezone())
            self.sim.console("silent on")

        timer = threading.Timer(1.5, silence)
        try:
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "readings.csv")
                timer.start()
                self.ctl("log", "--csv", path, "--interval", "0.2", "--duration", "3")
                with open(path, newline="") as file:
                    rows = list(csv.DictReader(file))
        finally:
            timer.cancel()
            self.sim.console("silent off")
        self.assertTrue(silenced)
        before = [r for r in rows if datetime.datetime.fromisoformat(r["time"]) < silenced[0]]
        # A status on its way when the supply fell silent may still arrive; after
        # that, two poll intervals.
        after = [r for r in rows if datetime.datetime.fromisoformat(r["time"]) >
                 silenced[0] + datetime.timedelta(seconds=0.7)]
        self.assertTrue(before and after, rows)
        self.assertTrue(all(r["mode"] != "NO-REPLY" and r["voltage"] for r in before), before)
        self.assertEqual([(r["voltage"], r["current"], r["mode"]) for r in after],
                         [("", "", "NO-REPLY")] * len(after))

    def test_a_csv_file_that_cannot_be_written_exits_with_1_and_the_reason(self):
        done = self.ctl("log", "--csv", "/dev/full", "--duration", "0.5", expect=REFUSED)
        self.assertEqual(done.stderr,
                         "ln4300-ctl: writing /dev/full failed: No space left on device\n")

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

    def test_what_each_case_says_and_how_it_exits(self):
        cases = (
            # arguments, exit code, standard error
            (["--port", "1", "status"], NO_SUPPLY,
             "ln4300-ctl: COM1 is not there\nln4300-ctl: no supply answered on COM1\n"),
            (["find"], NO_SUPPLY, "ln4300-ctl: no supply answered on COM1..COM10\n"),
            # A bad file is told at once, with its reason, before any search.
            (["log", "--csv", "/nonexistent/readings.csv"], REFUSED,
             "ln4300-ctl: cannot write /nonexistent/readings.csv: No such file or directory\n"),
        )
        for arguments, code, said in cases:
            # Well inside the 15 s a supply is waited for.
            done = run_ctl("", *arguments, timeout=10)
            self.assertEqual((done.returncode, done.stderr), (code, said), arguments)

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
        # The interval has a default: the help must not make it look required.
        self.assertIn("log --csv FILE [--interval S] [--duration S]", done.stdout)


if __name__ == "__main__":
    unittest.main()
