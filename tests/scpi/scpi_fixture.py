"""Programs under test for the SCPI server and the command-line tool: the
simulated supply on a pseudo-terminal, mapped to COM1 with COM2..COM10 hidden
(so nothing touches real ports), and the server on a free local port.

Environment (set by the build's test definition): LN4300_SIM, LN4300_SCPI,
LN4300_CTL, the programs.
"""

import os
import subprocess
import threading
import time

SIM = os.environ["LN4300_SIM"]
SCPI = os.environ["LN4300_SCPI"]
CTL = os.environ["LN4300_CTL"]


def port_environment(com1):
    """The environment with COM1 = com1 (empty: no port at all) and the other
    search ports hidden."""
    env = dict(os.environ)
    for port in range(1, 11):
        env["SUPPLYLINK_COM%d" % port] = com1 if port == 1 else ""
    return env


class Simulator:
    def __init__(self, *options):
        self.process = subprocess.Popen([SIM, "--no-log", *options], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.slave = self.process.stdout.readline().strip()
        if not self.slave:
            raise RuntimeError("the simulator did not start")
        # The console answers every command; keep its output from filling the pipe.
        self.replies = []
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for line in self.process.stdout:
            self.replies.append(line)

    def console(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def close(self):
        self.process.stdin.close()
        self.process.terminate()
        self.process.wait(timeout=10)


class Server:
    """ln4300-scpi; `log` collects its standard error."""

    def __init__(self, com1, *options):
        self.process = subprocess.Popen([SCPI, "--listen", "127.0.0.1:0", *options],
                                        env=port_environment(com1), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        first = self.process.stdout.readline().strip()
        if not first.startswith("Listening on 127.0.0.1:"):
            self.process.kill()
            raise RuntimeError("the server did not start: %r %s" % (first,
                                                                     self.process.stderr.read()))
        self.port = int(first.rsplit(":", 1)[1])
        self.log = []
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for line in self.process.stderr:
            self.log.append(line)

    def wait_for_log(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(text in line for line in self.log):
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        """SIGTERM; returns the exit code."""
        self.process.terminate()
        try:
            return self.process.wait(timeout=15)
        finally:
            self.process.stdout.close()


def run_ctl(com1, *arguments, timeout=60):
    return subprocess.run([CTL, *arguments], env=port_environment(com1), capture_output=True,
                          text=True, timeout=timeout)
