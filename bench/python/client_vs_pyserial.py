#!/usr/bin/env python3
"""CPU per status poll: the Python client against a hand-written pyserial poller.

Both poll one simulated supply at the same rate (5 Hz by default) and read the
whole status each time. The pyserial poller writes the 26-byte status query and
reads the 26-byte reply with a fixed-length read, which is as little as a serial
script can do; the client sends the query, runs its loop until the reply's event
and reads the status, then lets its loop idle until the next poll, as a script
built on it would. CPU is the process's (every thread, user and system) over the
polls, so the client's serial threads count too.

The two take turns for several rounds in one run, so that a machine busy with
something else weighs on both alike; the figures are the medians over the rounds.
Beside the CPU, each prints the times its threads went to sleep per poll (every
one is a wake-up to pay for, and unlike CPU time the count does not depend on
what else the machine is doing).

Usage: client_vs_pyserial [--polls N] [--rounds N] [--rate HZ]
Environment: SUPPLYLINK_LIBRARY, LN4300_SIM (set by the generated wrapper).
"""

import argparse
import os
import statistics
import subprocess
import sys
import threading
import time

import serial

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import supplylink  # noqa: E402

FRAME_SIZE = 26
STATUS_QUERY = bytes([0xAA, 0x00, supplylink.REPLY_STATUS] + [0] * 22)
STATUS_QUERY += bytes([sum(STATUS_QUERY) & 0xFF])


def start_simulator():
    sim = subprocess.Popen([os.environ["LN4300_SIM"], "--no-log", "--pc-control"],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    slave = sim.stdout.readline().strip()
    if not slave:
        raise SystemExit("the simulator did not start")
    threading.Thread(target=lambda: [None for _ in sim.stdout], daemon=True).start()
    return sim, slave


def sleeps():
    """Voluntary context switches of this process's threads so far."""
    total = 0
    for task in os.listdir("/proc/self/task"):
        try:
            with open("/proc/self/task/%s/status" % task) as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:  # a thread that has just ended
            pass
    return total


def pace(period, started, index, wait):
    """Waits until poll index + 1 is due, with wait(seconds)."""
    left = started + (index + 1) * period - time.monotonic()
    if left > 0:
        wait(left)


def pyserial_round(slave, polls, period):
    port = serial.Serial(slave, 9600, timeout=1.0)
    try:
        good = 0
        slept = sleeps()
        cpu = time.process_time()
        started = time.monotonic()
        for i in range(polls):
            port.write(STATUS_QUERY)
            reply = port.read(FRAME_SIZE)
            if len(reply) == FRAME_SIZE and reply[2] == supplylink.REPLY_STATUS:
                good += 1
            pace(period, started, i, time.sleep)
        return (time.process_time() - cpu) / polls, (sleeps() - slept) / polls, good
    finally:
        port.close()


def client_round(slave, polls, period):
    os.environ["SUPPLYLINK_COM1"] = slave
    link = supplylink.SupplyLink()
    try:
        link.set_comm_port(1)
        link.set_comm_start()
        read_status = getattr(link, "get_status", None) or link.get_power_datas
        replies = []
        link.on_receive_data = lambda: replies.append(link.get_power_new_data_flag())
        good = 0
        slept = sleeps()
        cpu = time.process_time()
        started = time.monotonic()
        for i in range(polls):
            del replies[:]
            link.set_power_read_output_data()
            if link.run(until=lambda: replies, timeout=1.0) and \
                    replies[-1] == supplylink.REPLY_STATUS:
                read_status()
                good += 1
            pace(period, started, i, lambda left: link.run(timeout=left))
        # Counted before close(), while the control's serial threads still run.
        return (time.process_time() - cpu) / polls, (sleeps() - slept) / polls, good
    finally:
        link.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--polls", type=int, default=50, help="polls per round")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--rate", type=float, default=5.0, help="polls per second")
    options = parser.parse_args()
    period = 1.0 / options.rate

    sim, slave = start_simulator()
    figures = {"pyserial": [], "client": []}
    wakeups = {"pyserial": [], "client": []}
    try:
        for round_number in range(options.rounds):
            for name, run_round in (("pyserial", pyserial_round), ("client", client_round)):
                per_poll, slept, good = run_round(slave, options.polls, period)
                figures[name].append(per_poll)
                wakeups[name].append(slept)
                print("  round %d %-8s %7.3f ms CPU, %4.1f sleeps per poll  (%d of %d replies)" % (
                    round_number + 1, name, per_poll * 1000, slept, good, options.polls),
                    flush=True)
    finally:
        sim.stdin.close()
        sim.terminate()
        sim.wait(timeout=10)

    pyserial_ms = statistics.median(figures["pyserial"]) * 1000
    client_ms = statistics.median(figures["client"]) * 1000
    print("Status poll at %.1f Hz, median of %d rounds of %d polls:" % (
        options.rate, options.rounds, options.polls))
    print("  pyserial (fixed-length read)   %7.3f ms CPU per poll, %4.1f sleeps" % (
        pyserial_ms, statistics.median(wakeups["pyserial"])))
    print("  supplylink.py client           %7.3f ms CPU per poll, %4.1f sleeps" % (
        client_ms, statistics.median(wakeups["client"])))
    print("  ratio client / pyserial        %7.2f  (goal: <= 1)" % (client_ms / pyserial_ms))


if __name__ == "__main__":
    main()
