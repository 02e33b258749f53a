"""ln4300-scpi against the simulated supply, driven by PyVISA with its
pure-Python backend: a SCPI client that nobody here wrote."""

import socket
import time
import unittest

import pyvisa

from scpi_fixture import Server, Simulator


def eventually(check, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


class PyVisaClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sim = Simulator("--model", "4303A", "--load", "100")
        cls.server = Server(cls.sim.slave, "--manufacturer", "Bench Lab")
        if not cls.server.wait_for_log("Supply found"):
            raise RuntimeError("the server did not find the supply: " + "".join(cls.server.log))
        cls.rm = pyvisa.ResourceManager("@py")
        cls.inst = cls.rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % cls.server.port,
                                        read_termination="\n", write_termination="\n",
                                        timeout=5000)
        cls.inst.write("*CLS")
        cls.inst.write("SYST:REM")
        assert cls.inst.query("*OPC?") == "1"

    @classmethod
    def tearDownClass(cls):
        cls.inst.close()
        cls.rm.close()
        code = cls.server.stop()
        cls.sim.close()
        assert code == 0, "ln4300-scpi ended with %s: %s" % (code, "".join(cls.server.log))

    def assertNoError(self):
        self.assertEqual(self.inst.query("SYST:ERR?"), '0,"No error"')

    def test_identity(self):
        self.assertEqual(self.inst.query("*IDN?"), "Bench Lab,4303A,0,10")

    def test_set_points_read_back(self):
        self.assertEqual(self.inst.query("VOLT 12.345;CURR 1.5 A;*OPC?"), "1")
        self.assertEqual(self.inst.query(":VOLT?;:CURR?"), "12.345;1.500")
        self.assertEqual(self.inst.query("SOURce:VOLTage:LEVel:IMMediate 2500 mV;*OPC?"), "1")
        self.assertEqual(float(self.inst.query("VOLT?")), 2.5)
        # ... and the supply itself reports them on the next polls.
        self.assertTrue(eventually(lambda: self.inst.query("VOLT?") == "2.500"))
        self.assertNoError()

    def test_measured_voltage_follows_the_load(self):
        self.inst.query("VOLT 10;CURR 1;OUTP ON;*OPC?")
        self.assertEqual(self.inst.query("OUTP?"), "1")
        # 100 ohms draw 0.1 A: constant voltage.
        self.assertTrue(eventually(lambda: abs(float(self.inst.query("MEAS:VOLT?")) - 10) < 0.05))
        self.assertEqual(self.inst.query("STAT:QUES:COND?"), "1")
        # 2 ohms would draw 5 A: the 1 A limit holds, 2 V across the load.
        self.sim.console("load 2")
        self.assertTrue(eventually(lambda: abs(float(self.inst.query("MEAS:VOLT?")) - 2) < 0.05))
        self.assertAlmostEqual(float(self.inst.query("MEAS:CURR?")), 1.0, delta=0.02)
        self.assertEqual(self.inst.query("STAT:QUES:COND?"), "2")
        self.sim.console("load 100")
        self.inst.query("OUTP OFF;*OPC?")
        self.assertTrue(eventually(lambda: float(self.inst.query("MEAS:VOLT?")) < 0.05))
        self.assertNoError()

    def test_refused_value_shows_in_the_error_queue(self):
        self.assertEqual(self.inst.query("VOLT 100;*OPC?"), "1")
        self.assertTrue(self.inst.query("SYST:ERR?").startswith('-222,"Data out of range'))
        self.assertNoError()
        self.assertEqual(self.inst.query("VOLT? MAX"), "30.000")

    def test_panel_control_is_a_settings_conflict(self):
        self.inst.query("SYST:LOC;*OPC?")
        try:
            self.inst.query("VOLT 1;*OPC?")
            self.assertTrue(self.inst.query("SYST:ERR?").startswith('-221,"Settings conflict'))
        finally:
            self.inst.query("SYST:REM;*OPC?")
        self.assertNoError()

    def test_a_reading_older_than_two_polls_is_stale_not_valid(self):
        self.inst.query("*CLS;*OPC?")
        self.assertNotEqual(self.inst.query("MEAS:VOLT?"), "9.91E+37")
        self.sim.console("silent on")
        try:
            # Well before the link counts as lost (2.2 s): stale, not a hardware error.
            self.assertTrue(eventually(lambda: self.inst.query("MEAS:VOLT?") == "9.91E+37",
                                       timeout=1.5))
            self.assertTrue(self.inst.query("SYST:ERR?").startswith(
                '-230,"Data corrupt or stale'))
        finally:
            self.sim.console("silent off")
        self.assertTrue(eventually(lambda: self.inst.query("MEAS:VOLT?") != "9.91E+37"))
        self.inst.query("*CLS;*OPC?")
        self.assertNoError()

    def test_unknown_header_leaves_the_server_answering(self):
        self.inst.write("FOO:BAR 1")
        self.assertEqual(self.inst.query("*OPC?"), "1")
        self.assertEqual(self.inst.query("SYST:ERR?"), '-113,"Undefined header;FOO:BAR"')
        self.assertNoError()

    def test_a_100_kB_line_leaves_the_server_answering(self):
        self.inst.write_raw(b"VOLT " + b"9" * 100_000 + b"\n")
        self.assertEqual(self.inst.query("*IDN?").split(",")[1], "4303A")
        self.assertEqual(self.inst.query("SYST:ERR?"), '-363,"Input buffer overrun"')
        self.assertNoError()

    def test_other_clients_are_served_meanwhile_and_a_silent_reader_is_dropped(self):
        greedy = socket.create_connection(("127.0.0.1", self.server.port))
        greedy.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        try:
            # It asks and asks but never reads an answer.
            greedy.settimeout(10)
            chunk = b"*IDN?;*IDN?;*IDN?;*IDN?;*IDN?;*IDN?;*IDN?;*IDN?\n" * 64
            dropped = False
            for _ in range(2000):
                try:
                    greedy.sendall(chunk)
                except OSError:
                    dropped = True
                    break
                self.assertEqual(self.inst.query("*OPC?"), "1")
            self.assertTrue(dropped or self.server.wait_for_log("stopped reading", timeout=5))
        finally:
            greedy.close()
        self.assertTrue(self.server.wait_for_log("stopped reading its answers"))
        self.assertEqual(self.inst.query("*OPC?"), "1")


if __name__ == "__main__":
    unittest.main()
