#!/usr/bin/env python3
"""ln4300-scpi against the simulated supply, through PyVISA (pure-Python backend).

Prints:
  - MEAS:VOLT? round trips per second and their latency, through PyVISA and through
    a bare socket (the latter is close to the server's own time: goal under 1 ms,
    since readings come from the background poll and cost no serial exchange);
  - VOLT <n>;*OPC? latency, for commands sent back to back and for commands sent
    at random moments (goal: one supply exchange, about 155 ms at 9600 baud, plus
    under 2 ms; a status poll already on the line when the command arrives has to
    finish first);
  - MEAS:VOLT? from 1, 10 and 50 clients at once: queries per second when each
    asks again as soon as it has its answer, and latency percentiles when they
    ask at a fixed total rate, alone and while one more client sends settings
    without a pause (goal: p99 under 2 ms in every case: a reading never waits
    for another client's setting).

Usage: scpi_bench [--queries N] [--settings N] [--clients 1,10,50] [--seconds S]
                  [--paced-rate N]
Environment: LN4300_SIM, LN4300_SCPI (set by the generated wrapper).
"""

import argparse
import os
import random
import selectors
import socket
import statistics
import subprocess
import sys
import threading
import time

import pyvisa


def start(command, env=None):
    return subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def drain(stream):
    threading.Thread(target=lambda: [None for _ in stream], daemon=True).start()


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def show(name, samples_ms):
    print("  %-34s median %8.3f ms   min %8.3f   p90 %8.3f   max %8.3f   (n=%d)" % (
        name, statistics.median(samples_ms), min(samples_ms), percentile(samples_ms, 0.9),
        max(samples_ms), len(samples_ms)))


class LoadClient:
    """One connection with at most one line outstanding."""

    def __init__(self, port, line):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock.setblocking(False)
        self.line = line
        self.buffer = b""
        self.sent_at = None
        self.samples = []

    def send(self):
        self.sent_at = time.perf_counter()
        self.sock.sendall(self.line)

    def receive(self):
        """True when an answer is complete."""
        data = self.sock.recv(4096)
        if not data:
            raise RuntimeError("the server closed a client: " + self.buffer.decode(errors="replace"))
        self.buffer += data
        answered = False
        while b"\n" in self.buffer:
            line, self.buffer = self.buffer.split(b"\n", 1)
            if self.sent_at is None:
                raise RuntimeError("an answer nobody asked for: " + line.decode(errors="replace"))
            self.samples.append((time.perf_counter() - self.sent_at) * 1000)
            self.sent_at = None
            answered = True
        return answered


def query_load(port, clients, seconds, with_setter, period=None):
    """MEAS:VOLT? from `clients` connections; each sends its next query as soon as
    it has the answer (period None: how many the server answers), or every
    `period` seconds, spread evenly (the latency of one query at a time, which a
    single client program measuring 50 connections would otherwise blur with its
    own queueing). Returns queries per second, reader latencies in ms and how
    many settings the setter made."""
    selector = selectors.DefaultSelector()
    readers = [LoadClient(port, b"MEAS:VOLT?\n") for _ in range(clients)]
    setter = LoadClient(port, b"VOLT 5;*OPC?\n") if with_setter else None
    everyone = readers + ([setter] if setter else [])
    for client in everyone:
        selector.register(client.sock, selectors.EVENT_READ, client)
    start = time.perf_counter()
    due = [start + (period * i / clients if period else 0) for i in range(clients)]
    warm_until = start + 0.3
    end = warm_until + seconds
    warm = True
    if setter:
        setter.send()
    while True:
        now = time.perf_counter()
        if warm and now >= warm_until:
            for client in everyone:
                client.samples.clear()
            warm = False
        if now >= end:
            break
        for i, client in enumerate(readers):
            if client.sent_at is None and now >= due[i]:
                client.send()
                due[i] = (due[i] + period) if period else now
        wait = max(0.0, min(due) - time.perf_counter()) if period else 0.1
        for key, _ in selector.select(timeout=min(wait, 0.1)):
            client = key.data
            if client.receive() and client is setter:
                setter.send()
    for client in everyone:
        selector.unregister(client.sock)
        client.sock.close()
    samples = [s for client in readers for s in client.samples]
    return len(samples) / seconds, samples, len(setter.samples) if setter else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--queries", type=int, default=2000)
    parser.add_argument("--settings", type=int, default=40)
    parser.add_argument("--clients", default="1,10,50")
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--paced-rate", type=int, default=1000,
                        help="queries per second of all clients together for the latency")
    options = parser.parse_args()
    client_counts = [int(n) for n in options.clients.split(",")]

    sim = start([os.environ["LN4300_SIM"], "--no-log", "--pc-control", "--load", "10"])
    slave = sim.stdout.readline().strip()
    drain(sim.stdout)
    env = dict(os.environ)
    for port in range(1, 11):
        env["SUPPLYLINK_COM%d" % port] = slave if port == 1 else ""
    # Room for the connections of one case while the server still closes those
    # of the case before.
    server = start([os.environ["LN4300_SCPI"], "--listen", "127.0.0.1:0", "--max-clients",
                    str(3 * max(client_counts) + 10)], env)
    port = int(server.stdout.readline().strip().rsplit(":", 1)[1])
    drain(server.stderr)

    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", timeout=5000)
    try:
        deadline = time.monotonic() + 20
        while inst.query("MEAS:VOLT?") == "9.91E+37" and time.monotonic() < deadline:
            time.sleep(0.1)
        # The waiting above queued "no reading" errors; start clean.
        inst.query("*CLS;SYST:REM;VOLT 5;CURR 1;OUTP ON;*OPC?")

        print("MEAS:VOLT? through PyVISA, %d queries:" % options.queries)
        samples = []
        start_all = time.perf_counter()
        for _ in range(options.queries):
            t = time.perf_counter()
            inst.query("MEAS:VOLT?")
            samples.append((time.perf_counter() - t) * 1000)
        elapsed = time.perf_counter() - start_all
        print("  %.0f round trips per second" % (options.queries / elapsed))
        show("round trip", samples)

        print("MEAS:VOLT? through a bare socket, %d queries:" % options.queries)
        raw = socket.create_connection(("127.0.0.1", port))
        raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        samples = []
        start_all = time.perf_counter()
        for _ in range(options.queries):
            t = time.perf_counter()
            raw.sendall(b"MEAS:VOLT?\n")
            answer = b""
            while not answer.endswith(b"\n"):
                answer += raw.recv(64)
            samples.append((time.perf_counter() - t) * 1000)
        elapsed = time.perf_counter() - start_all
        raw.close()
        print("  %.0f round trips per second" % (options.queries / elapsed))
        show("round trip", samples)

        print("VOLT <n>;*OPC? through PyVISA, %d settings each:" % options.settings)
        back_to_back = []
        for i in range(options.settings):
            t = time.perf_counter()
            inst.query("VOLT %.3f;*OPC?" % (1 + (i % 10)))
            back_to_back.append((time.perf_counter() - t) * 1000)
        show("back to back", back_to_back)
        random.seed(1)
        spread = []
        for i in range(options.settings):
            time.sleep(random.uniform(0.05, 0.45))
            t = time.perf_counter()
            inst.query("VOLT %.3f;*OPC?" % (1 + (i % 10)))
            spread.append((time.perf_counter() - t) * 1000)
        show("at random moments", spread)
        print("  (back to back, a status poll goes first whenever the last status is half a"
              " poll interval old, so that no reading is older than two intervals)")
        print("MEAS:VOLT? from several clients at once, %.0f s each case:" % options.seconds)
        print("  (throughput: each client asks again as soon as it has its answer;"
              " latency: the clients together ask %d times a second, spread evenly)"
              % options.paced_rate)
        for with_setter in (False, True):
            for clients in client_counts:
                rate, _, _ = query_load(port, clients, options.seconds, with_setter)
                _, samples, settings = query_load(port, clients, options.seconds, with_setter,
                                                  period=clients / options.paced_rate)
                name = "%d client%s%s" % (clients, "" if clients == 1 else "s",
                                          " + one setting" if with_setter else "")
                print("  %-26s %7.0f queries/s   latency p50 %6.3f ms   p99 %6.3f ms   "
                      "max %7.3f ms%s" % (
                          name, rate, percentile(samples, 0.5), percentile(samples, 0.99),
                          max(samples), "   (%d settings)" % settings if with_setter else ""))

        errors = inst.query("SYST:ERR?")
        if not errors.startswith("0,"):
            print("unexpected error: " + errors, file=sys.stderr)
            return 1
    finally:
        inst.close()
        rm.close()
        server.terminate()
        server.wait(timeout=10)
        sim.stdin.close()
        sim.terminate()
        sim.wait(timeout=10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
