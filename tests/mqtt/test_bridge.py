"""ln4300-mqtt between a real broker, two simulated supplies and a subscriber
nobody here wrote: what arrives, what a command does at the supply, and how
the bridge reports a lost supply, a lost broker and its own end."""

import datetime
import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

from mqtt_fixture import Bridge, Broker, Simulator, Subscriber, make_tls_files, wait_until

ROOT = "ln4300/bench7"


def topic(supply, leaf):
    return "%s/%s/%s" % (ROOT, supply, leaf)


class Bench:
    """A broker, two simulators on COM1 and COM2 (named com1 and right), a
    subscriber to the bench's topics and the bridge polling both at 5 Hz."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.broker = Broker(self.folder.name)
        self.left = Simulator(self.path("COM1"), "--model", "4305A", "--pc-control", "--load",
                              "10")
        self.right = Simulator(self.path("COM2"), "--model", "4303A", "--model-version", "07",
                               "--pc-control", "--load", "10")
        self.subscriber = Subscriber(self.broker.port, ROOT + "/#")
        self.bridge = self.start_bridge()

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def start_bridge(self):
        return Bridge(self.broker.port, {1: self.path("COM1"), 2: self.path("COM2")}, "--port",
                      "1", "--port", "2", "--name", "2=right", "--rate", "5")

    def close(self):
        self.bridge.stop()
        self.subscriber.close()
        self.left.stop()
        self.right.stop()
        self.broker.stop()
        self.folder.cleanup()


def set_points(simulator):
    """The part of the simulator's status line that a command changes:
    output, control, set-points."""
    line = simulator.ask("status")
    fields = [field.strip() for field in line.split(",")]
    return [f for f in fields if f.startswith(("output", "set ", "PC", "panel"))]


class WithTwoSupplies(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bench = Bench()
        cls.sub = cls.bench.subscriber
        for supply in ("com1", "right"):
            cls.sub.wait_for(topic(supply, "state"), lambda p: p == "online")

    @classmethod
    def tearDownClass(cls):
        cls.bench.close()

    def command(self, supply, payload, command_id):
        """Publishes a command; returns its result."""
        mark = self.sub.mark()
        self.sub.publish(topic(supply, "set"), payload)
        return self.sub.wait_for_json(topic(supply, "result"),
                                      lambda result: result.get("id") == command_id, since=mark)

    def test_info_and_status_of_both_supplies_arrive(self):
        self.assertEqual(self.sub.wait_for(ROOT + "/bridge"), "online")
        expected_info = {
            "com1": {"model": "4305A", "version": "10", "port": "COM1", "voltage_max": 60,
                     "current_max": 5},
            "right": {"model": "4303A", "version": "07", "port": "COM2", "voltage_max": 30,
                      "current_max": 5},
        }
        for supply, simulator in (("com1", self.bench.left), ("right", self.bench.right)):
            with self.subTest(supply=supply):
                self.assertEqual(self.sub.wait_for_json(topic(supply, "info")),
                                 expected_info[supply])
                line = simulator.ask("status")
                status = self.sub.wait_for_json(topic(supply, "status"),
                                                since=self.sub.mark())
                self.assertEqual(sorted(status), sorted([
                    "time", "voltage", "current", "voltage_set", "current_set",
                    "voltage_limit", "output", "pc_control", "regulation",
                    "over_temperature"]))
                self.assertIn("set %.3f V %.3f A" % (status["voltage_set"],
                                                     status["current_set"]), line)
                self.assertIn("max %.3f V" % status["voltage_limit"], line)
                self.assertIn("output %s" % ("on" if status["output"] else "off"), line)
                self.assertTrue(status["pc_control"])
                self.assertIs(status["over_temperature"], False)
                self.assertRegex(status["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")

    def test_a_command_reaches_its_supply_only_and_is_answered(self):
        untouched = set_points(self.bench.left)
        result = self.command("right", json.dumps(
            {"id": 42, "voltage": 2.5, "current": 0.125, "output": True}), 42)
        self.assertEqual(result, {"id": 42, "ok": True})
        line = self.bench.right.ask("status")
        self.assertIn("set 2.500 V 0.125 A", line)
        self.assertIn("output on", line)
        self.assertEqual(set_points(self.bench.left), untouched)
        # 2.5 V across 10 ohms within 0.125 A: the supply limits the current.
        self.sub.wait_for_json(
            topic("right", "status"),
            lambda s: (s["output"] and s["regulation"] == "CC" and s["voltage_set"] == 2.5
                       and abs(s["current"] - 0.125) < 0.01),
            since=self.sub.mark())
        self.assertEqual(self.command("right", '{"id": "off", "output": false}', "off"),
                         {"id": "off", "ok": True})

    def test_a_bad_command_is_refused_and_nothing_is_sent(self):
        before = set_points(self.bench.left)
        cases = [
            ('{"id": 1, "voltage": 70}', "outside 0 .. 60 V"),
            ('{"id": 2, "voltage": 3, "volts": 3}', 'unknown key "volts"'),
            ('{"id": 3, "voltage": 3, "output": "on"}', '"output" must be true or false'),
            ('{"id": 4, "current": -1}', "outside 0 .. 5 A"),
        ]
        for payload, error in cases:
            with self.subTest(payload=payload):
                command_id = json.loads(payload)["id"]
                result = self.command("com1", payload, command_id)
                self.assertIs(result["ok"], False)
                self.assertIn(error, result["error"])
        mark = self.sub.mark()
        self.sub.publish(topic("com1", "set"), "{voltage: 3")
        result = self.sub.wait_for_json(topic("com1", "result"), since=mark)
        self.assertEqual(result, {"id": None, "ok": False, "error": "malformed JSON"})
        self.assertEqual(set_points(self.bench.left), before)

    def test_the_supplys_own_refusal_comes_back(self):
        self.bench.left.ask("pc off")
        try:
            self.sub.wait_for_json(topic("com1", "status"), lambda s: not s["pc_control"],
                                   since=self.sub.mark())
            result = self.command("com1", '{"id": 5, "voltage": 3}', 5)
            self.assertIs(result["ok"], False)
            self.assertIn("not under PC control", result["error"])
            # Taking PC control first makes the same setting go through.
            self.assertEqual(self.command("com1", '{"id": 6, "pc_control": true, "voltage": 3}',
                                          6), {"id": 6, "ok": True})
            self.assertIn("set 3.000 V", self.bench.left.ask("status"))
        finally:
            self.bench.left.ask("pc on")

    def test_a_command_for_no_such_supply_is_answered(self):
        result = self.command("nowhere", '{"id": 8, "output": true}', 8)
        self.assertIs(result["ok"], False)
        self.assertIn("no supply", result["error"])


class WhenThingsGoAway(unittest.TestCase):
    def setUp(self):
        self.bench = Bench()
        self.sub = self.bench.subscriber
        for supply in ("com1", "right"):
            self.sub.wait_for(topic(supply, "state"), lambda p: p == "online")

    def tearDown(self):
        self.bench.close()

    def test_a_stopped_supply_is_lost_while_the_other_goes_on_and_comes_back(self):
        self.bench.right.stop()
        mark = self.sub.mark()
        self.sub.wait_for(topic("right", "state"), lambda p: p == "lost", since=mark)
        lost_at = self.sub.mark()
        # The other supply is polled on as before: several readings a second.
        time.sleep(2)
        left_readings = [m for m in self.sub.since(lost_at) if m[1] == topic("com1", "status")]
        self.assertGreaterEqual(len(left_readings), 5)
        self.assertFalse([m for m in self.sub.since(lost_at)
                          if m[1] == topic("right", "status")])
        # A command to the lost supply is refused at once, not kept for later.
        mark = self.sub.mark()
        self.sub.publish(topic("right", "set"), '{"id": 9, "output": true}')
        result = self.sub.wait_for_json(topic("right", "result"), since=mark, timeout=5)
        self.assertIs(result["ok"], False)
        self.assertIn("not answering", result["error"])

        self.bench.right.start()
        mark = self.sub.mark()
        self.sub.wait_for(topic("right", "state"), lambda p: p == "online", since=mark,
                          timeout=30)
        self.sub.wait_for_json(topic("right", "status"), since=mark)
        self.assertNotIn("output on", self.bench.right.ask("status"))

    def test_the_will_marks_a_killed_bridge_offline_and_a_stopped_one_says_so_itself(self):
        cases = [(signal.SIGKILL, {"bridge": "offline"}),
                 (signal.SIGTERM, {"bridge": "offline", "com1/state": "offline",
                                   "right/state": "offline"})]
        for number, expected in cases:
            with self.subTest(signal=number):
                bridge = self.bench.bridge
                mark = self.sub.mark()
                code = bridge.stop(number)
                for name, payload in expected.items():
                    self.sub.wait_for(ROOT + "/" + name, lambda p, want=payload: p == want,
                                      since=mark, timeout=10)
                if number == signal.SIGTERM:
                    self.assertEqual(code, 0, "\n".join(bridge.log))
                    # A clean end leaves the will unsent: one "offline", the bridge's own.
                    time.sleep(1)
                    self.assertEqual([m[2] for m in self.sub.since(mark)
                                      if m[1] == ROOT + "/bridge"], ["offline"])
                else:
                    # The killed bridge never said its supplies were offline.
                    self.assertFalse([m for m in self.sub.since(mark)
                                      if m[1].endswith("/state")])
                mark = self.sub.mark()
                self.bench.bridge = self.bench.start_bridge()
                self.sub.wait_for(ROOT + "/bridge", lambda p: p == "online", since=mark)

    def test_the_bridge_comes_back_to_a_restarted_broker_without_a_backlog(self):
        port = self.bench.broker.port
        self.sub.close()
        self.bench.broker.stop()
        time.sleep(3)  # readings taken meanwhile must be dropped, not sent later
        self.bench.broker = Broker(self.bench.folder.name, port)
        back = time.time()
        self.sub = self.bench.subscriber = Subscriber(port, ROOT + "/#")
        # A broker without persistence has forgotten everything retained.
        self.sub.wait_for(ROOT + "/bridge", lambda p: p == "online", timeout=30)
        for supply in ("com1", "right"):
            self.sub.wait_for(topic(supply, "state"), lambda p: p == "online")
            self.sub.wait_for_json(topic(supply, "info"))
        self.sub.wait_for_json(topic("com1", "status"))
        time.sleep(0.5)
        for when, name, payload, retained in self.sub.since():
            if name.endswith("/status"):
                stamp = json.loads(payload)["time"]
                taken = datetime.datetime.fromisoformat(stamp.replace("Z", "+00:00"))
                self.assertGreater(taken.timestamp(), back - 2.5, stamp)
        self.assertTrue(any("trying again" in line for line in self.bench.bridge.log),
                        self.bench.bridge.log)


class Searching(unittest.TestCase):
    def test_search_publishes_the_supplies_it_finds_and_nothing_for_empty_ports(self):
        with tempfile.TemporaryDirectory() as folder:
            broker = Broker(folder)
            sims = {port: Simulator(os.path.join(folder, "COM%d" % port), "--pc-control")
                    for port in (1, 3)}
            sub = Subscriber(broker.port, ROOT + "/#")
            bridge = Bridge(broker.port, {port: sim.link for port, sim in sims.items()},
                            "--search", "--name", "3=bench-psu")
            try:
                for supply in ("com1", "bench-psu"):
                    sub.wait_for(topic(supply, "state"), lambda p: p == "online")
                    sub.wait_for_json(topic(supply, "status"))
                # Long enough for the empty ports to count as lost, had they been expected.
                time.sleep(3)
                supplies = {name.split("/")[2] for _, name, _, _ in sub.since()} - {"bridge"}
                self.assertEqual(supplies, {"com1", "bench-psu"})
            finally:
                self.assertEqual(bridge.stop(), 0, bridge.log)
                sub.close()
                for sim in sims.values():
                    sim.stop()
                broker.stop()


class BehindALoginAndTls(unittest.TestCase):
    """A broker as a lab network should run it: TLS only, no anonymous clients."""

    def test_the_bridge_logs_in_over_tls_and_a_wrong_password_gets_nowhere(self):
        with tempfile.TemporaryDirectory() as folder:
            ca, cert, key = make_tls_files(folder)
            passwords = os.path.join(folder, "broker-passwords")
            subprocess.run(["mosquitto_passwd", "-b", "-c", passwords, "bench", "s3cret"],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            broker = Broker(folder, settings=["allow_anonymous false",
                                              "password_file " + passwords, "cafile " + ca,
                                              "certfile " + cert, "keyfile " + key])
            sim = Simulator(os.path.join(folder, "COM1"), "--pc-control")
            sub = Subscriber(broker.port, ROOT + "/#", login=("bench", "s3cret"), cafile=ca)
            try:
                for password, admitted in (("wrong", False), ("s3cret", True)):
                    with self.subTest(password=password):
                        password_file = os.path.join(folder, "bridge-password")
                        with open(os.open(password_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC,
                                          0o600), "w") as file:
                            file.write(password + "\n")
                        bridge = Bridge(broker.port, {1: sim.link}, "--port", "1", "--cafile", ca,
                                        "--username", "bench", "--password-file", password_file)
                        try:
                            if admitted:
                                sub.wait_for(topic("com1", "state"), lambda p: p == "online")
                                sub.wait_for_json(topic("com1", "status"))
                            else:
                                self.assertTrue(wait_until(lambda: any(
                                    "not authorised" in line for line in bridge.log), 15),
                                    bridge.log)
                                self.assertFalse(sub.since())
                        finally:
                            self.assertEqual(bridge.stop(), 0, bridge.log)
                        self.assertFalse([line for line in bridge.log if "warning" in line])
            finally:
                sub.close()
                sim.stop()
                broker.stop()


if __name__ == "__main__":
    unittest.main()
