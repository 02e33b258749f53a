"""The Python client against the simulated supply.

Environment (set by the build's test definition): SUPPLYLINK_LIBRARY, the
library under test; SUPPLYLINK_SIM, the simulator program; SUPPLYLINK_PYTHON_DIR,
the folder of supplylink.py and its example.
"""

import errno
import os
import re
import subprocess
import sys
import tempfile
import unittest

PYTHON_DIR = os.environ["SUPPLYLINK_PYTHON_DIR"]
sys.path.insert(0, PYTHON_DIR)
import supplylink  # noqa: E402

LIBRARY = os.environ["SUPPLYLINK_LIBRARY"]
E_BOUNDS = 0x8000000B
E_FAIL = 0x80004005


class Simulator:
    """ln4300-sim on a pseudo-terminal, mapped to COM1; COM2..COM10 hidden so a
    search never touches real ports."""

    def __init__(self, *options):
        self.process = subprocess.Popen([os.environ["SUPPLYLINK_SIM"], "--no-log"] + list(options),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.slave = self.process.stdout.readline().strip()
        if not self.slave:
            raise RuntimeError("the simulator did not start")
        self.saved = {}
        for port in range(1, 11):
            name = "SUPPLYLINK_COM%d" % port
            self.saved[name] = os.environ.get(name)
            os.environ[name] = self.slave if port == 1 else ""

    def close(self):
        for name, value in self.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self.process.stdin.close()  # ends the console; terminate ends the serving
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


class ExampleScript(unittest.TestCase):
    def run_example(self, *arguments):
        simulator = Simulator()
        try:
            return subprocess.run(
                [sys.executable, os.path.join(PYTHON_DIR, "examples", "find_supply.py"),
                 "--library", LIBRARY] + list(arguments),
                capture_output=True, text=True, timeout=120)
        finally:
            simulator.close()

    def test_finds_the_supply_and_switches_the_output(self):
        done = self.run_example("--voltage", "12", "--current", "0.5")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r"Model:    \S+")
        self.assertIn("Set:      12.000 V  0.500 A", done.stdout)
        self.assertIn("Output:   on", done.stdout)
        self.assertIn("Control:  PC", done.stdout)
        self.assertIn("Output switched off", done.stdout)

    def test_a_refused_step_is_told_by_its_meaning(self):
        done = self.run_example("--voltage", "500")
        self.assertNotEqual(done.returncode, 0, done.stdout)
        self.assertIn("Step 1: refused: value out of range (0xA0)", done.stderr)


class ReadmeExample(unittest.TestCase):
    """The README's Python examples, run as they stand there."""

    # What each example, in the README's order, prints against the simulator.
    EXPECTED = [
        ("the convenience layer",
         r"\A(\d+\.\d{3} V  \d+\.\d{3} A  (CV|CC|UNREG)  output on\n){9}5\.000 V  "),
        ("the interface underneath", r"\AModel: 4303A\n(.|\n)*Step 1 done \(0x80\)\n"),
    ]

    def test_run_as_written(self):
        with open(os.path.join(PYTHON_DIR, "..", "README.md"), encoding="utf-8") as readme:
            blocks = re.findall(r"```python\n(.*?)```", readme.read(), re.S)
        self.assertEqual(len(blocks), len(self.EXPECTED), "the README's Python examples")
        for block, (what, expected) in zip(blocks, self.EXPECTED):
            with self.subTest(example=what):
                simulator = Simulator("--model", "4303A", "--load", "100")
                try:
                    done = subprocess.run(
                        [sys.executable, "-c", block], capture_output=True, text=True,
                        timeout=120, env=dict(os.environ, PYTHONPATH=PYTHON_DIR))
                finally:
                    simulator.close()
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertRegex(done.stdout, expected)


class ConvenienceLayer(unittest.TestCase):
    """supplylink.Supply against the simulated supply: settings wait for their
    answer, refusals and silence raise SupplyError, read() brings a status
    taken after the settings before it."""

    def setUp(self):
        self.simulator = Simulator("--model", "4301", "--load", "100")
        self.supply = supplylink.Supply(library=LIBRARY)

    def tearDown(self):
        self.supply.close()
        self.simulator.close()

    def test_settings_and_readings(self):
        self.supply.connect()
        self.assertEqual((self.supply.model, self.supply.version), ("4301", "10"))
        self.supply.remote(True)
        for voltage, current, on in [(5, 0.5, True), (12.5, 0.25, False), (0, 1, True)]:
            with self.subTest(voltage=voltage, current=current, on=on):
                self.supply.set(voltage=voltage, current=current)
                self.supply.output(on)
                reading = self.supply.read()
                self.assertEqual((reading.voltage_preset, reading.current_preset),
                                 (voltage, current))
                self.assertEqual(reading.output_on, on)
                self.assertTrue(reading.pc_control)
        self.supply.set(current=0.75)  # one set-point alone leaves the other
        reading = self.supply.read()
        self.assertEqual((reading.voltage_preset, reading.current_preset), (0, 0.75))

    def test_refusals_raise_with_the_reason(self):
        self.supply.connect(port=1)
        cases = [  # (what, call, result)
            ("panel control", lambda: self.supply.set(voltage=5),
             supplylink.RESULT_ERROR_INEFFICACY_COMMAND),
            ("above the rating", lambda: (self.supply.remote(True),
                                          self.supply.set(voltage=5, current=50)),
             supplylink.RESULT_ERROR_PARAM),
        ]
        for what, call, result in cases:
            with self.subTest(what):
                with self.assertRaises(supplylink.SupplyError) as caught:
                    call()
                self.assertEqual(caught.exception.result, result)
                self.assertIn(supplylink.describe_result(result), str(caught.exception))
        # The voltage before the refused current went through.
        self.assertEqual(self.supply.read().voltage_preset, 5)
        with self.assertRaises(ValueError):
            self.supply.set()

    def test_no_supply_says_why(self):
        cases = [  # (port, what the message must say)
            (2, "COM2 cannot be used"),    # hidden by the simulator's environment
            (None, "No supply answered at address 7 on COM1 to COM10"),
        ]
        for port, expected in cases:
            with self.subTest(port=port):
                supply = supplylink.Supply(port=port, address=7 if port is None else 0,
                                           library=LIBRARY)
                with self.assertRaisesRegex(supplylink.SupplyError, expected):
                    supply.connect()
                self.assertIsNone(supply.link)  # a failed connect leaves nothing open
        with self.assertRaisesRegex(supplylink.SupplyError, "connect"):
            supplylink.Supply(library=LIBRARY).read()

    def test_a_held_port_is_refused(self):
        self.supply.connect(port=1)
        second = supplylink.Supply(port=1, library=LIBRARY)
        with self.assertRaisesRegex(supplylink.SupplyLinkError, "COM1 cannot be used"):
            second.connect()

    def test_silence_raises(self):
        self.supply.timeout = 1.0
        self.supply.connect()
        self.simulator.process.stdin.write("silent on\n")
        self.simulator.process.stdin.flush()
        # The simulator takes the command on a thread of its own, so a status
        # already on its way may still come; the next ones must not.
        with self.assertRaisesRegex(supplylink.SupplyError, "did not send its status"):
            for _ in range(5):
                self.supply.read()


class Module(unittest.TestCase):
    def setUp(self):
        self.link = supplylink.SupplyLink(LIBRARY)

    def tearDown(self):
        self.link.close()

    def test_failures_raise_with_the_controls_text(self):
        self.link.set_power_step_count(2)
        with self.assertRaises(supplylink.SupplyLinkError) as caught:
            self.link.set_power_step_count(-1)
        self.assertEqual(caught.exception.hresult, E_BOUNDS)
        self.assertTrue(str(caught.exception))
        with self.assertRaises(supplylink.SupplyLinkError) as caught:
            self.link.invoke("SetPowerVoltagePreset", 2, 1.0)  # the list kept two entries
        self.assertEqual(caught.exception.hresult, E_FAIL)
        self.link.invoke("SetPowerVoltagePreset", 1, 1.0)
        with self.assertRaises(TypeError):
            self.link.set_comm_port()
        with self.assertRaises(AttributeError):
            self.link.no_such_method

    def test_names_slots_and_late_binding_agree(self):
        self.link.set_power_address(0x1FE)
        self.assertEqual(self.link.get_power_address(), 0xFE)
        self.assertEqual(self.link.GetPowerAddress(), 0xFE)
        self.assertEqual(self.link.invoke("getpoweraddress"), 0xFE)
        self.assertEqual(self.link.invoke("GetPowerBarCode"), "")
        datas = self.link.get_power_datas()
        self.assertEqual(datas.voltage, 0.0)
        self.assertEqual(datas.local_key, 0)

    def test_methods_are_listed_and_described_by_the_interface(self):
        methods = supplylink._Library.get(LIBRARY).description["interfaces"][0]["methods"]
        self.assertEqual(len(methods), 33)
        listed = dir(self.link)
        for method in methods:
            name = supplylink.snake_case(method["name"])
            with self.subTest(method=name):
                self.assertIn(name, listed)
                self.assertTrue(method["help"])
                doc = getattr(self.link, name).__doc__
                self.assertIn(method["help"], doc)
                self.assertIn("DISPID %d" % method["dispid"], doc)
        self.assertIn("set_power_voltage_preset(index, value)",
                      self.link.set_power_voltage_preset.__doc__)
        self.assertIn("Returns str, trimmed", self.link.get_power_model.__doc__)

    def test_protocol_codes_are_the_librarys(self):
        enums = {e["name"]: e["values"]
                 for e in supplylink._Library.get(LIBRARY).description["enums"]}
        codes = dict(enums["SupplyLinkReply"], **enums["SupplyLinkResult"])
        for name, value in codes.items():
            self.assertEqual(getattr(supplylink, name[len("SUPPLYLINK_"):]), value, name)
        for value in enums["SupplyLinkResult"].values():
            self.assertIn(value, supplylink.RESULT_MEANINGS)
        self.assertEqual(supplylink.describe_result(0x77), "unknown result (0x77)")

    def test_regulation_codes_are_the_librarys(self):
        enums = {e["name"]: e["values"]
                 for e in supplylink._Library.get(LIBRARY).description["enums"]}
        for name, value in enums["SupplyLinkRegulation"].items():
            self.assertEqual(getattr(supplylink, name[len("SUPPLYLINK_"):]), value, name)

    def test_a_handler_error_comes_out_of_the_loop(self):
        simulator = Simulator()
        try:
            self.link.set_comm_port(1)
            self.link.set_comm_start()

            def fail():
                raise ValueError("from the handler")

            self.link.on_receive_data = fail
            self.link.set_power_read_output_data()
            with self.assertRaisesRegex(ValueError, "from the handler"):
                self.link.run(timeout=5)
            self.assertEqual(self.link.get_power_new_data_flag(), supplylink.REPLY_STATUS)
            self.link.on_receive_data = None
            self.assertFalse(self.link.run(until=lambda: False, timeout=0.2))
        finally:
            self.link.set_comm_stop()
            simulator.close()


class KindsStatusAndTrace(unittest.TestCase):
    """Failures by kind, the status in one call and the trace, against the
    simulated supply."""

    def setUp(self):
        self.simulator = Simulator()
        self.link = supplylink.SupplyLink(LIBRARY)
        self.replies = []
        self.link.on_receive_data = lambda: self.replies.append(
            self.link.get_power_new_data_flag())
        self.link.set_comm_port(1)
        self.link.set_comm_start()

    def tearDown(self):
        self.link.close()
        self.simulator.close()

    def exchange(self, wanted):
        del self.replies[:]
        self.link.set_power_read_output_data()
        self.assertTrue(self.link.run(until=lambda: wanted in self.replies, timeout=5))

    def test_names_of_kinds_and_codes_are_the_librarys(self):
        enums = {e["name"]: e["values"]
                 for e in supplylink._Library.get(LIBRARY).description["enums"]}
        for name, value in dict(enums["SupplyLinkErrorKind"],
                                **enums["SupplyLinkRegulation"]).items():
            self.assertEqual(getattr(supplylink, name[len("SUPPLYLINK_"):]), value, name)
        for name, value in enums["SupplyLinkFailure"].items():
            self.assertEqual(getattr(supplylink, name.replace("SUPPLYLINK_", "")),
                             value & 0xFFFFFFFF, name)
        self.assertEqual(len(set(enums["SupplyLinkFailure"].values())),
                         len(enums["SupplyLinkFailure"]))

    def test_failures_carry_their_kind_and_errno(self):
        second = supplylink.SupplyLink(LIBRARY)
        try:
            second.set_comm_port(1)  # the probe sees the port held: nothing to say
            self.link.set_comm_stop()
            second.set_comm_port(1)
            self.link.set_comm_start()  # taken back before the second opens it
            with self.assertRaises(supplylink.SupplyLinkError) as caught:
                second.set_comm_start()
        finally:
            second.close()
        error = caught.exception
        self.assertEqual(str(error), "Error opening serial port")
        self.assertEqual((error.kind, error.hresult, error.errno),
                         (supplylink.ERROR_PORT_BUSY, supplylink.E_PORT_BUSY, errno.EBUSY))
        self.assertEqual(os.strerror(error.errno), "Device or resource busy")

        self.link.set_comm_stop()
        with self.assertRaises(supplylink.SupplyLinkError) as caught:
            self.link.set_power_read_output_data()
        self.assertEqual((caught.exception.kind, caught.exception.hresult),
                         (supplylink.ERROR_PORT_NOT_OPEN, supplylink.E_PORT_NOT_OPEN))

    def test_a_message_names_its_kind(self):
        with tempfile.TemporaryDirectory() as folder:
            os.environ["SUPPLYLINK_COM2"] = folder
            messages = []
            self.link.set_message_kind_hook(lambda *message: messages.append(message))
            try:
                self.link.set_comm_port(2)
            finally:
                os.environ["SUPPLYLINK_COM2"] = ""
                self.link.set_message_kind_hook(None)
        self.assertEqual(len(messages), 1, messages)
        text, kind, error = messages[0]
        self.assertIn("is a directory", text)
        self.assertEqual((kind, error), (supplylink.ERROR_PORT_IS_DIRECTORY, errno.EISDIR))

    def test_status_in_one_call_agrees_with_the_single_getters(self):
        self.exchange(supplylink.REPLY_STATUS)
        status = self.link.get_status()
        datas = self.link.get_power_datas()
        self.assertEqual(status.new_data_flag, supplylink.REPLY_STATUS)
        for field in ("current", "current_preset", "voltage", "voltage_preset", "voltage_max",
                      "out_state", "ctrl_model", "high_temp", "reg_model"):
            self.assertEqual(getattr(status, field), getattr(datas, field), field)
        self.assertEqual(status.local_key, self.link.get_power_local_key())

    def test_trace_lines_of_one_status_exchange(self):
        lines = []
        supplylink.set_trace_handler(lines.append, LIBRARY)
        try:
            self.exchange(supplylink.REPLY_STATUS)
        finally:
            supplylink.set_trace_handler(None, LIBRARY)
        self.exchange(supplylink.REPLY_STATUS)  # no longer traced
        self.assertEqual(len(lines), 2, lines)
        self.assertRegex(lines[0], r"^\d+\.\d{3} tx AA 00 26( 00){22} D0$")
        self.assertRegex(lines[1], r"^\d+\.\d{3} rx AA 00 26( [0-9A-F]{2}){23}$")

    def test_the_environment_turns_the_trace_on_for_standard_error(self):
        script = ("import sys, supplylink\n"
                  "link = supplylink.SupplyLink(sys.argv[1])\n"
                  "link.set_comm_port(1)\n"
                  "link.set_comm_start()\n"
                  "link.set_power_read_output_data()\n"
                  "link.run(until=lambda: link.get_power_new_data_flag() > 0, timeout=5)\n"
                  "link.close()\n")
        self.link.set_comm_stop()
        for debug, traced in (("1", True), ("0", False)):
            done = subprocess.run([sys.executable, "-c", script, LIBRARY],
                                  env=dict(os.environ, SUPPLYLINK_DEBUG=debug,
                                           PYTHONPATH=PYTHON_DIR),
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            lines = done.stderr.splitlines()
            if not traced:
                self.assertEqual(lines, [])
                continue
            events = [line.split(" ", 1)[1] for line in lines]
            self.assertEqual(events[0], "probe COM1 %s: available" % self.simulator.slave)
            self.assertEqual(events[1], "open %s 9600 baud parity 0" % self.simulator.slave)
            self.assertTrue(events[2].startswith("tx AA 00 26"), events)
            self.assertTrue(events[3].startswith("rx AA 00 26"), events)
            self.assertEqual(events[-1], "close %s" % self.simulator.slave)


class Reconnect(unittest.TestCase):
    """run(reconnect=True) against a supply that is switched on late, then
    unplugged and plugged back in on the same path."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "COM1")
        self.saved = {}
        for port in range(1, 11):
            name = "SUPPLYLINK_COM%d" % port
            self.saved[name] = os.environ.get(name)
            os.environ[name] = self.path if port == 1 else ""
        self.simulator = None
        self.link = supplylink.SupplyLink(LIBRARY)
        self.messages = []
        self.link.set_message_hook(self.messages.append)
        self.models = 0

        def count_models():
            if self.link.get_power_new_data_flag() == supplylink.REPLY_MODEL:
                self.models += 1
        self.link.on_receive_data = count_models

    def tearDown(self):
        self.link.close()
        self.unplug()
        for name, value in self.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self.folder.cleanup()

    def plug(self):
        self.simulator = subprocess.Popen(
            [os.environ["SUPPLYLINK_SIM"], "--no-log", "--link", self.path],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.assertTrue(self.simulator.stdout.readline().strip())

    def unplug(self):
        if self.simulator:
            self.simulator.terminate()
            self.simulator.wait(timeout=10)
            self.simulator.stdout.close()
            self.simulator = None

    def found_again(self, models_before, timeout=20):
        return self.link.run(until=lambda: self.models > models_before, timeout=timeout,
                             reconnect=True)

    def test_a_supply_switched_on_late_and_replugged_is_found_again(self):
        self.link.set_power_is_single(2)
        self.link.set_power_address(0)
        # Nobody answers: the search gives up and the loop keeps searching.
        self.assertFalse(self.link.run(until=lambda: self.models > 0, timeout=6,
                                       reconnect=True))
        self.assertFalse(self.link.port_open)
        self.plug()
        self.assertTrue(self.found_again(0))
        self.assertTrue(self.link.port_open)

        self.unplug()
        self.assertTrue(self.link.run(until=lambda: not self.link.port_open, timeout=5))
        with self.assertRaisesRegex(supplylink.SupplyLinkError, r"COM1 \(.*\) is not open"):
            self.link.set_power_read_output_data()
        self.assertFalse(self.link.run(until=lambda: False, timeout=6, reconnect=True))
        self.plug()
        self.assertTrue(self.found_again(1))
        # Each outage was told once, however often the loop searched.
        self.assertEqual(self.messages, ["No device was found!"] * 2)


class Registration(unittest.TestCase):
    def test_registered_library_is_found_without_a_path(self):
        with tempfile.TemporaryDirectory() as data:
            saved = {k: os.environ.get(k) for k in ("XDG_DATA_HOME", "SUPPLYLINK_LIBRARY")}
            os.environ["XDG_DATA_HOME"] = data
            os.environ.pop("SUPPLYLINK_LIBRARY", None)
            try:
                supplylink.SupplyLink.register(LIBRARY)
                self.assertTrue(os.path.exists(supplylink.registration_file()))
                self.assertEqual(os.path.realpath(supplylink.find_library()),
                                 os.path.realpath(LIBRARY))
                supplylink.SupplyLink.unregister(LIBRARY)
                self.assertFalse(os.path.exists(supplylink.registration_file()))
            finally:
                for key, value in saved.items():
                    if value is None:
                        os.environ.pop(key, None)
                    else:
                        os.environ[key] = value


if __name__ == "__main__":
    unittest.main()
