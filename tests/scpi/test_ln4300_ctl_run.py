"""ln4300-ctl run against the simulated supply: parameter files run with the
program's rules and timing, their reports, exit codes and interruption."""

import json
import os
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

from scpi_fixture import CTL, SIM, port_environment, run_ctl

OK, REFUSED, NO_SUPPLY, FAILED, USAGE, INTERRUPTED = 0, 1, 2, 3, 64, 130
ONCE, REPEAT, CUSTOM = 0, 1, 2


def parameter_file(path, program=(), gong=(), sweep=(0, 0, 0, 0), run_times=(ONCE, 2)):
    """A parameter file as the program writes it: program steps (V, A, s),
    GO/NG steps (V, max A, min A, delay s)."""
    data = bytes(160) + struct.pack("<4d", *sweep)
    data += struct.pack("<B3xi", *run_times)
    data += struct.pack("<i", len(program))
    for volts, amps, seconds in program:
        data += struct.pack("<3dB7x", volts, amps, seconds, 0)
    data += struct.pack("<i", len(gong))
    for preset, upper, lower, delay in gong:
        data += struct.pack("<4d8xB7x", preset, upper, lower, delay, 1)
    data += b"\0\0\0" * 10  # ten empty hot-key captions
    with open(path, "wb") as file:
        file.write(data)
    return path


class Simulator:
    """ln4300-sim with its traffic log in a file, to see what reached it when."""

    def __init__(self, folder, *options):
        self.log = os.path.join(folder, "traffic.log")
        self.process = subprocess.Popen([SIM, "--model", "4305A", "--load", "10", "--log",
                                         self.log, *options], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.slave = self.process.stdout.readline().strip()
        if not self.slave:
            raise RuntimeError("the simulator did not start")

    def close(self):
        self.process.stdin.close()
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()

    def received(self):
        """(ms, "voltage preset 5.000 V") for each set-point the supply received."""
        presets = []
        with open(self.log) as file:
            for line in file:
                bar = line.find("| ")
                if " RX " not in line or bar < 0:
                    continue
                colon = line.find(": ", bar)
                what = line[colon + 2:].strip() if colon >= 0 else ""
                if what.startswith(("voltage preset", "current preset")):
                    presets.append((int(line.split()[0]), what))
        return presets

    def frames_received(self):
        with open(self.log) as file:
            return sum(1 for line in file if " RX " in line)


def voltage_changes(presets):
    """The voltage set-points in order, a repetition of the same value once,
    with the time each first arrived."""
    changes = []
    for ms, what in presets:
        if what.startswith("voltage") and (not changes or changes[-1][1] != what):
            changes.append((ms, what))
    return changes


class RunAgainstTheSimulator(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.sim = Simulator(self.folder.name, "--pc-control")
        # The run leaves the output as the user set it: a GO/NG test needs it on.
        for arguments in (["set", "--voltage", "0", "--current", "2"], ["output", "on"]):
            done = run_ctl(self.sim.slave, *arguments)
            self.assertEqual(done.returncode, OK, done.stderr)

    def tearDown(self):
        self.sim.close()
        self.folder.cleanup()

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def run_file(self, *arguments, expect):
        done = run_ctl(self.sim.slave, "run", *arguments, timeout=120)
        self.assertEqual(done.returncode, expect, done.stdout + done.stderr)
        return done

    def test_gong_with_a_step_outside_its_band_fails_and_reports_junit(self):
        # 10 ohms: 2 V -> 0.2 A, 4 V -> 0.4 A, 6 V -> 0.6 A (outside 0.1..0.3 A).
        # A name that XML must escape.
        board = parameter_file(self.path("board <1&2>.Par"),
                               gong=[(2, 0.3, 0.1, 1), (4, 0.5, 0.3, 1), (6, 0.3, 0.1, 1)])
        report = self.path("result.xml")
        done = self.run_file(board, "--gong", "--report", report, expect=FAILED)

        lines = done.stdout.splitlines()
        self.assertEqual(len(lines), 3, done.stdout)
        self.assertEqual([line.split()[-1] for line in lines], ["PASS", "PASS", "FAIL"])
        self.assertIn("step 3 6.000 V band 0.100..0.300 A reading ", lines[2])
        self.assertAlmostEqual(float(lines[2].split(" reading ")[1].split()[0]), 0.6, delta=0.05)

        suites = ET.parse(report).getroot()
        suite = suites.find("testsuite")
        self.assertEqual(suite.get("name"), "board <1&2>.Par")
        cases = suite.findall("testcase")
        self.assertEqual([c.get("name") for c in cases],
                         ["step 1 (2.000 V)", "step 2 (4.000 V)", "step 3 (6.000 V)"])
        failures = [c for c in cases if c.find("failure") is not None]
        self.assertEqual(failures, [cases[2]])
        message = cases[2].find("failure").get("message")
        self.assertIn("0.100..0.300", message)
        self.assertEqual((suite.get("tests"), suite.get("failures")), ("3", "1"))

        # As the program's own run: one step per second after Run.
        changes = voltage_changes(self.sim.received())
        self.assertEqual([what for _, what in changes][-3:],
                         ["voltage preset 2.000 V", "voltage preset 4.000 V",
                          "voltage preset 6.000 V"])
        times = [ms for ms, _ in changes[-3:]]
        for gap in (times[1] - times[0], times[2] - times[1]):
            self.assertAlmostEqual(gap, 1000, delta=350)

    def test_custom_twice_sends_the_steps_in_order_with_their_durations(self):
        plan = parameter_file(self.path("plan.Par"), program=[(5, 1, 1), (10, 0.5, 1)],
                              run_times=(CUSTOM, 2))
        report = self.path("plan.csv")
        done = self.run_file(plan, "--program", "--report", report, expect=OK)
        self.assertEqual(len(done.stdout.splitlines()), 4, done.stdout)

        changes = voltage_changes(self.sim.received())
        self.assertEqual([what for _, what in changes][-4:],
                         ["voltage preset 5.000 V", "voltage preset 10.000 V"] * 2)
        times = [ms for ms, _ in changes[-4:]]
        # The tick that ends a pass sends nothing: the last step stays twice as long.
        for gap, expected in zip([b - a for a, b in zip(times, times[1:])], (1000, 2000, 1000)):
            self.assertAlmostEqual(gap, expected, delta=350)
        currents = [what for _, what in self.sim.received() if what.startswith("current")]
        self.assertIn("current preset 0.500 A", currents)

        with open(report) as file:
            rows = file.read().splitlines()
        self.assertEqual(rows[0], "step,voltage,current,delay,reading,verdict,time")
        self.assertEqual([row.split(",")[:4] for row in rows[1:]],
                         [["1", "5.000", "1.000", "1.000"], ["2", "10.000", "0.500", "1.000"]] * 2)

    def test_passes_override_the_files_choice(self):
        plan = parameter_file(self.path("once.Par"), program=[(3, 1, 1)], run_times=(ONCE, 2))
        done = self.run_file(plan, "--program", "--passes", "3", expect=OK)
        self.assertEqual([line.split()[2:5] for line in done.stdout.splitlines()],
                         [["1", "3.000", "V"], ["1", "pass", "2"], ["1", "pass", "3"]])

    def test_an_interrupt_stops_at_once_with_an_incomplete_report(self):
        plan = parameter_file(self.path("endless.Par"), program=[(5, 1, 1), (6, 1, 1)],
                              run_times=(REPEAT, 2))
        report = self.path("endless.json")
        process = subprocess.Popen([CTL, "run", plan, "--program", "--report", report],
                                   env=port_environment(self.sim.slave), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        first = process.stdout.readline()
        self.assertIn("step 1", first)
        process.send_signal(signal.SIGINT)
        stopped = time.monotonic()
        self.assertEqual(process.wait(timeout=10), INTERRUPTED, process.stderr.read())
        self.assertLess(time.monotonic() - stopped, 1.0)
        process.stdout.close()
        process.stderr.close()
        with open(report) as file:
            result = json.load(file)
        self.assertFalse(result["complete"])
        self.assertEqual(result["steps"][0]["voltage"], 5.0)

    def test_a_damaged_file_exits_64_and_sends_nothing(self):
        whole = parameter_file(self.path("whole.Par"), gong=[(2, 0.3, 0.1, 1)] * 3)
        with open(whole, "rb") as file:
            data = file.read()
        frames = self.sim.frames_received()
        for name, content in (("short.Par", data[:150]), ("cut.Par", data[:260])):
            with open(self.path(name), "wb") as file:
                file.write(content)
            done = self.run_file(self.path(name), "--gong", expect=USAGE)
            self.assertIn(name, done.stderr)
        self.run_file(self.path("missing.Par"), "--gong", expect=USAGE)
        self.assertEqual(self.sim.frames_received(), frames)


class RunOnASupplyOfItsOwn(unittest.TestCase):
    def test_the_run_takes_pc_control_and_leaves_the_output_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            sim = Simulator(folder)  # under panel control, output off
            try:
                plan = parameter_file(os.path.join(folder, "p.Par"), program=[(5, 1, 1)])
                done = run_ctl(sim.slave, "run", plan, "--program", timeout=120)
                self.assertEqual(done.returncode, OK, done.stdout + done.stderr)
                status = run_ctl(sim.slave, "status").stdout
                self.assertIn("Control:     PC", status)
                self.assertIn("Output:      off", status)
                self.assertIn("Set-points:  5.000 V  1.000 A", status)
            finally:
                sim.close()

    def test_a_supply_that_stops_answering_gives_up_after_the_lost_timeout(self):
        with tempfile.TemporaryDirectory() as folder:
            sim = Simulator(folder, "--pc-control", "--silent-after", "40",
                            "--silent-for", "600000")
            try:
                plan = parameter_file(os.path.join(folder, "p.Par"), program=[(5, 1, 1)],
                                      run_times=(REPEAT, 2))
                report = os.path.join(folder, "p.csv")
                done = run_ctl(sim.slave, "run", plan, "--program", "--lost-timeout", "2",
                               "--report", report, timeout=120)
                self.assertEqual(done.returncode, NO_SUPPLY, done.stdout + done.stderr)
                with open(report) as file:
                    self.assertTrue(file.read().splitlines()[-1].startswith("incomplete,"))
            finally:
                sim.close()

    def test_wrong_usage_exits_with_64(self):
        for arguments in (["run"], ["run", "x.Par"], ["run", "x.Par", "--gong", "--sweep"],
                          ["run", "x.Par", "--gong", "--report", "r.txt"],
                          ["run", "x.Par", "--gong", "--passes", "2"],
                          ["run", "x.Par", "--program", "--passes", "0"]):
            done = run_ctl("", *arguments)
            self.assertEqual(done.returncode, USAGE, arguments)


if __name__ == "__main__":
    unittest.main()
