#!/usr/bin/env python3
"""One ln4300-mqtt with many simulated supplies on one loopback broker.

Prints, over the measuring window:
  - the bridge's CPU time as % of one core (goal: under 5 % for 20 supplies at
    5 Hz) and its resident memory;
  - messages and payload bytes per second through the broker (as the
    subscriber receives them);
  - the delay from a status reply reaching the bridge (the reading's `time`,
    stamped when the reply came in) to the subscriber receiving it: median and
    p99 (goal: p99 under 20 ms). The stamp has whole milliseconds and is
    rounded down, so figures are up to 1 ms high.

Usage: mqtt_bench [--supplies N] [--rate HZ] [--seconds S]
Environment: LN4300_SIM, LN4300_MQTT (set by the generated wrapper); Debian's
mosquitto and python3-paho-mqtt.
"""

import argparse
import datetime
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import paho.mqtt.client as paho


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_kib(pid, key):
    with open("/proc/%d/status" % pid) as file:
        for line in file:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def wait_for(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


class Collector:
    """Everything below the station, counted; status delays kept."""

    def __init__(self, port, root):
        self.lock = threading.Lock()
        self.root = root
        self.counting = False
        self.messages = 0
        self.bytes = 0
        self.delays_ms = []
        self.online = set()
        self.client = paho.Client(client_id="ln4300-bench-%d" % os.getpid())
        self.client.on_message = self.on_message
        self.client.on_connect = lambda c, d, f, rc: c.subscribe(root + "/#", 0)
        self.client.connect("127.0.0.1", port)
        self.client.loop_start()

    def on_message(self, client, data, message):
        arrived = time.time()
        leaf = message.topic.rsplit("/", 1)[1]
        with self.lock:
            if leaf == "state" and message.payload == b"online":
                self.online.add(message.topic)
            if not self.counting:
                return
            self.messages += 1
            self.bytes += len(message.payload) + len(message.topic)
            if leaf == "status":
                stamp = json.loads(message.payload)["time"].replace("Z", "+00:00")
                taken = datetime.datetime.fromisoformat(stamp).timestamp()
                self.delays_ms.append((arrived - taken) * 1000.0)

    def close(self):
        self.client.loop_stop()
        self.client.disconnect()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--supplies", type=int, default=20)
    parser.add_argument("--rate", type=float, default=5)
    parser.add_argument("--seconds", type=float, default=60)
    options = parser.parse_args()

    folder = tempfile.TemporaryDirectory()
    processes = []
    try:
        port = free_port()
        config = os.path.join(folder.name, "broker.conf")
        with open(config, "w") as file:
            file.write("listener %d 127.0.0.1\nallow_anonymous true\npersistence false\n" % port)
        broker = subprocess.Popen([shutil.which("mosquitto") or "/usr/sbin/mosquitto", "-c",
                                   config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(broker)

        env = dict(os.environ)
        for n in range(1, max(options.supplies, 10) + 1):
            env["SUPPLYLINK_COM%d" % n] = ""
        for n in range(1, options.supplies + 1):
            link = os.path.join(folder.name, "COM%d" % n)
            sim = subprocess.Popen([os.environ["LN4300_SIM"], "--no-log", "--pc-control",
                                    "--load", "10", "--link", link],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            processes.append(sim)
            env["SUPPLYLINK_COM%d" % n] = link
        if not wait_for(lambda: all(os.path.exists(os.path.join(folder.name, "COM%d" % n))
                                    for n in range(1, options.supplies + 1)), 20):
            sys.exit("the simulators did not start")
        if not wait_for(lambda: socket.socket().connect_ex(("127.0.0.1", port)) == 0, 10):
            sys.exit("the broker did not start")

        root = "ln4300/bench"
        collector = Collector(port, root)
        arguments = [os.environ["LN4300_MQTT"], "--broker", "127.0.0.1:%d" % port, "--station",
                     "bench", "--rate", str(options.rate)]
        for n in range(1, options.supplies + 1):
            arguments += ["--port", str(n)]
        bridge = subprocess.Popen(arguments, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        processes.append(bridge)
        if not wait_for(lambda: len(collector.online) == options.supplies, 30):
            sys.exit("only %d of %d supplies came online" % (len(collector.online),
                                                              options.supplies))
        time.sleep(1)  # past the start-up

        with collector.lock:
            collector.counting = True
        cpu_before = cpu_seconds(bridge.pid)
        started = time.monotonic()
        time.sleep(options.seconds)
        with collector.lock:
            collector.counting = False
        elapsed = time.monotonic() - started
        cpu = cpu_seconds(bridge.pid) - cpu_before
        rss = memory_kib(bridge.pid, "VmRSS")
        peak = memory_kib(bridge.pid, "VmHWM")
        collector.close()

        delays = collector.delays_ms
        expected = options.supplies * options.rate * elapsed
        print("ln4300-mqtt: %d supplies at %g Hz for %.0f s on one loopback broker" % (
            options.supplies, options.rate, elapsed))
        print("  bridge CPU            %6.2f %% of one core   (goal: under 5 %%)" % (
            100.0 * cpu / elapsed))
        print("  bridge memory         %6.1f MiB resident (peak %.1f MiB)" % (rss / 1024.0,
                                                                              peak / 1024.0))
        print("  through the broker    %6.1f messages/s, %.0f bytes/s (topic + payload)" % (
            collector.messages / elapsed, collector.bytes / elapsed))
        print("  status readings       %6d of %.0f polls (%.1f %%)" % (
            len(delays), expected, 100.0 * len(delays) / expected if expected else 0))
        if delays:
            print("  reply -> subscriber   median %6.2f ms   p99 %6.2f ms   max %6.2f ms"
                  "   (goal: p99 under 20 ms)" % (statistics.median(delays),
                                                 percentile(delays, 0.99), max(delays)))
            print("  message size          %6.0f bytes on average (topic + payload)" % (
                collector.bytes / max(collector.messages, 1)))
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        folder.cleanup()


if __name__ == "__main__":
    main()
