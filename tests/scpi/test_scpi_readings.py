"""ln4300-scpi against the simulated supply: a reading that follows a setting
synchronised with *OPC? shows the supply after the setting, also when the
background poll is slow."""

import socket
import unittest

from scpi_fixture import Server, Simulator


class ReadingAfterSetting(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # An output without lag and a poll slower than a setting's exchange: a
        # reading answered from the last poll would show the value before.
        cls.sim = Simulator("--model", "4303A", "--pc-control", "--slew", "0", "--load", "100")
        cls.server = Server(cls.sim.slave, "--poll-interval", "1000")
        if not cls.server.wait_for_log("Supply found"):
            raise RuntimeError("the server did not find the supply: " + "".join(cls.server.log))
        cls.connection = socket.create_connection(("127.0.0.1", cls.server.port), timeout=10)
        cls.lines = cls.connection.makefile("r", encoding="ascii", newline="\n")

    @classmethod
    def tearDownClass(cls):
        cls.lines.close()
        cls.connection.close()
        code = cls.server.stop()
        cls.sim.close()
        assert code == 0, "ln4300-scpi ended with %s: %s" % (code, "".join(cls.server.log))

    def query(self, line):
        self.connection.sendall((line + "\n").encode("ascii"))
        return self.lines.readline().rstrip("\n")

    def test_opc_then_measure_reads_the_new_value(self):
        self.assertEqual(self.query("OUTP ON;CURR 1;*OPC?"), "1")
        for voltage in ["3", "7.5", "1.25", "12"]:
            with self.subTest(voltage=voltage):
                self.assertEqual(self.query("VOLT %s;*OPC?" % voltage), "1")
                self.assertAlmostEqual(float(self.query("MEAS:VOLT?")), float(voltage), delta=0.01)
                self.assertAlmostEqual(float(self.query("MEAS:CURR?")), float(voltage) / 100,
                                       delta=0.002)
        self.assertEqual(self.query("OUTP OFF;*OPC?"), "1")
        self.assertEqual(self.query("OUTP?;MEAS:VOLT?"), "0;0.000")
        self.assertEqual(self.query("SYST:ERR?"), '0,"No error"')


if __name__ == "__main__":
    unittest.main()
