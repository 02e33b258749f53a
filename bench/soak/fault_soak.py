#!/usr/bin/env python3
"""Fault soak: the desktop program (under Xvfb) and the Python client each drive
a simulated supply whose line drops, garbles, splits, doubles and pads replies
and falls silent now and then; in the middle the supply is unplugged for a few
seconds and comes back on another port. Prints the figures and fails when:

- the program or the client died, or a sanitizer said anything;
- resident memory grew after the replug had settled, or open descriptors grew
  (start, after the replug and end are printed);
- the client accepted a status that the simulator never sent;
- a batch of the client neither completed nor failed visibly;
- the link did not come back after the replug.

  bench/soak/fault_soak.py [--build DIR] [--seconds 600]
  bench/soak/fault_soak.py --replug-trials 10     # time from replug to the first status

Point --build at a sanitizer build (scripts/test --asan builds one) to soak
under the sanitizers.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FAULTS = ["--drop-every", "17", "--corrupt-every", "13", "--split-every", "19",
          "--double-every", "23", "--garbage-every", "11", "--noise", "3"]
SANITIZER = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                       r"WARNING: ThreadSanitizer|AddressSanitizer:DEADLYSIGNAL")
STATUS_TX = re.compile(r"^\s*(\d+) TX .*\| status ([-\d.]+) V ([-\d.]+) A,.*; set ([-\d.]+) V "
                       r"([-\d.]+) A, max ([-\d.]+) V")
# Growth allowed between the sample taken once the replug has settled and the
# last one: allocator and Qt caches settle, a leak keeps going. The outage's
# message box, open to the end under Xvfb, holds a descriptor of its own; what
# counts for descriptors is that none are added after the replug has settled.
RSS_SLACK_KB = 2048
# A sanitizer build keeps the call stack of every new allocation site for good,
# and Qt's painting keeps finding new ones for minutes: its memory creeps where
# the normal build's stays flat. Leaks are judged on the normal build; this
# bound only catches a gross one under the sanitizers.
SANITIZED_RSS_SLACK_KB = 16384
FD_SLACK = 1
UNPLUGGED_SECONDS = 4.0
# Under AddressSanitizer: the display libraries keep allocations to the end on
# purpose, and memory growth is what the soak measures, not what is left at
# exit. Freed blocks wait in a quarantine before they are reused (256 MB by
# default), which alone would look like a leak of every byte the program churns
# through; a small quarantine still catches use after free of recent blocks.
SOAK_ASAN_OPTIONS = "detect_leaks=0:quarantine_size_mb=8"


def rss_kb(pid):
    with open("/proc/%d/status" % pid, encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    # A process that has ended but is not yet reaped has no memory to show.
    raise ProcessLookupError(pid)


def fd_count(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


class Supply:
    """ln4300-sim behind a pair of port paths; unplug() ends it, replug()
    starts a new one on the other path (an adapter that comes back as another
    COMn)."""

    def __init__(self, build, folder, faults):
        self.build = build
        self.folder = folder
        self.faults = faults
        self.paths = [os.path.join(folder, "COM1"), os.path.join(folder, "COM2")]
        self.which = 0
        self.process = None
        self.logs = []
        self.started_at = None

    def env(self):
        env = {"SUPPLYLINK_COM1": self.paths[0], "SUPPLYLINK_COM2": self.paths[1]}
        for port in range(3, 11):
            env["SUPPLYLINK_COM%d" % port] = ""  # never touch the machine's own ports
        return env

    def plug(self):
        log = os.path.join(self.folder, "sim-%d.log" % len(self.logs))
        self.logs.append(log)
        self.process = subprocess.Popen(
            [os.path.join(self.build, "sim", "ln4300-sim"), "--pc-control", "--link",
             self.paths[self.which], "--log", log, "--seed", str(len(self.logs))] + self.faults,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.started_at = time.monotonic()
        if not self.process.stdout.readline().strip():
            raise RuntimeError("the simulator did not start")

    def command(self, text):
        try:
            self.process.stdin.write(text + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass

    def unplug(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=10)
        self.process.stdout.close()
        self.process.stdin.close()
        self.process = None

    def replug(self):
        self.which = 1 - self.which
        self.plug()

    def first_status_ms(self, log=None):
        """Milliseconds from the start of the simulator to its first status reply."""
        try:
            with open(log or self.logs[-1], encoding="utf-8", errors="replace") as lines:
                for line in lines:
                    match = STATUS_TX.match(line)
                    if match:
                        return int(match.group(1))
        except OSError:
            pass
        return None

    def sent_statuses(self):
        sent = set()
        for log in self.logs:
            with open(log, encoding="utf-8", errors="replace") as lines:
                for line in lines:
                    match = STATUS_TX.match(line)
                    if match:
                        sent.add(tuple(match.group(i) for i in range(2, 7)))
        return sent


class Xvfb:
    def __init__(self):
        n = 90
        while os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            n += 1
        self.display = ":%d" % n
        self.process = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                break
            time.sleep(0.05)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Program:
    """LN4300 in a working folder of its own, which it seeds with the shipped files."""

    def __init__(self, build, folder, env):
        self.folder = os.path.join(folder, "work")
        self.stderr_path = os.path.join(folder, "program.stderr")
        self.stderr = open(self.stderr_path, "w", encoding="utf-8")
        full_env = dict(os.environ, **env)
        full_env["XDG_DATA_HOME"] = folder
        full_env.setdefault("ASAN_OPTIONS", SOAK_ASAN_OPTIONS)
        self.process = subprocess.Popen([os.path.join(build, "panel", "LN4300"),
                                         "--workdir", self.folder], env=full_env,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()
        finally:
            self.stderr.close()

    def stderr_text(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as text:
            return text.read()


class Client(Program):
    """bench/soak/soak_client.py, the Python client's driver."""

    def __init__(self, build, folder, env, seconds):  # pylint: disable=super-init-not-called
        self.out = os.path.join(folder, "client.jsonl")
        self.stderr_path = os.path.join(folder, "client.stderr")
        self.stderr = open(self.stderr_path, "w", encoding="utf-8")
        full_env = dict(os.environ, **env)
        full_env["SUPPLYLINK_LIBRARY"] = os.path.join(build, "link", "libSupplyLinkProj.so")
        preload = asan_runtime(build)
        if preload:
            full_env["LD_PRELOAD"] = preload
            full_env.setdefault("ASAN_OPTIONS", SOAK_ASAN_OPTIONS)
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "soak_client.py"), "--seconds", str(seconds),
             "--out", self.out], env=full_env, stdout=subprocess.DEVNULL, stderr=self.stderr)

    def results(self):
        accepted, summary = [], None
        with open(self.out, encoding="utf-8") as lines:
            for line in lines:
                record = json.loads(line)
                if "status" in record:
                    accepted.append(tuple(record["status"]))
                else:
                    summary = record
        return accepted, summary


def asan_runtime(build):
    """The sanitizer runtime a Python process must preload to load a sanitized
    library; None for a normal build."""
    library = os.path.join(build, "link", "libSupplyLinkProj.so")
    try:
        linked = subprocess.run(["ldd", library], capture_output=True, text=True).stdout
    except OSError:
        return None
    for line in linked.splitlines():
        if "libasan" in line and "=>" in line:
            return line.split("=>")[1].split()[0]
    return None


class Sampler:
    def __init__(self, name, pid):
        self.name, self.pid = name, pid
        self.start = None
        self.settled = None  # after the replug
        self.end = None

    def settle(self):
        if self.settled is None and self.end is not None:
            self.settled = self.end

    def sample(self):
        try:
            figures = (rss_kb(self.pid), fd_count(self.pid))
        except OSError:
            return
        if self.start is None:
            self.start = figures
        self.end = figures


def soak(options):
    folder = tempfile.mkdtemp(prefix="ln-soak-")
    failures = []
    xvfb = None if os.environ.get("DISPLAY") else Xvfb()
    program_supply = Supply(options.build, os.path.join(folder, "program"), FAULTS)
    client_supply = Supply(options.build, os.path.join(folder, "client"), FAULTS)
    os.makedirs(program_supply.folder)
    os.makedirs(client_supply.folder)
    program_supply.plug()
    client_supply.plug()
    env = program_supply.env()
    if xvfb:
        env["DISPLAY"] = xvfb.display
    program = Program(options.build, program_supply.folder, env)
    client = Client(options.build, client_supply.folder, client_supply.env(), options.seconds)
    samplers = [Sampler("program", program.pid), Sampler("client", client.pid)]
    print("Soaking for %g s in %s" % (options.seconds, folder), flush=True)

    start = time.monotonic()
    warm_up = min(30.0, options.seconds / 6)
    replug_at = options.seconds / 2
    replugged = False
    back = {}
    next_silence = start + 45.0
    while time.monotonic() - start < options.seconds:
        time.sleep(0.5)
        elapsed = time.monotonic() - start
        if elapsed >= warm_up:
            for sampler in samplers:
                sampler.sample()
        if time.monotonic() >= next_silence:
            next_silence += 45.0
            program_supply.command("silent 2500")
            client_supply.command("silent 2500")
        if not replugged and elapsed >= replug_at:
            replugged = True
            program_supply.unplug()
            client_supply.unplug()
            time.sleep(UNPLUGGED_SECONDS)
            program_supply.replug()
            client_supply.replug()
        if replugged and elapsed >= replug_at + UNPLUGGED_SECONDS + 20:
            for sampler in samplers:
                sampler.settle()
        if replugged:
            for name, supply in (("program", program_supply), ("client", client_supply)):
                if name not in back:
                    ms = supply.first_status_ms()
                    if ms is not None:
                        back[name] = ms
        if not program.alive() or (not client.alive() and elapsed < options.seconds - 5):
            break

    for sampler in samplers:
        sampler.sample()
    program_alive = program.alive()
    program_status = program.stop()
    client_status = client.process.wait(timeout=60)
    client.stderr.close()
    program_supply.unplug()
    client_supply.unplug()
    if xvfb:
        xvfb.close()

    rss_slack = SANITIZED_RSS_SLACK_KB if asan_runtime(options.build) else RSS_SLACK_KB
    print("\n%-8s %12s %12s %12s %6s %6s %6s" % ("", "RSS start", "RSS replug", "RSS end",
                                               "fds", "replug", "end"))
    for sampler in samplers:
        if sampler.start is None:
            failures.append("%s: no figures (it ended early)" % sampler.name)
            continue
        settled = sampler.settled or sampler.start
        print("%-8s %9d kB %9d kB %9d kB %6d %6d %6d"
              % (sampler.name, sampler.start[0], settled[0], sampler.end[0],
                 sampler.start[1], settled[1], sampler.end[1]))
        # The outage builds what it shows once (the message box, its fonts), so
        # memory is held to what it was once the replug had settled.
        if sampler.end[0] > settled[0] + rss_slack:
            failures.append("%s: resident memory grew by %d kB after the replug"
                            % (sampler.name, sampler.end[0] - settled[0]))
        # A run too short to settle after the replug is held only to its start.
        grew_after_replug = sampler.settled is not None and sampler.end[1] > settled[1]
        if grew_after_replug or sampler.end[1] > sampler.start[1] + FD_SLACK:
            failures.append("%s: open descriptors grew from %d (%d after the replug) to %d"
                            % (sampler.name, sampler.start[1], settled[1], sampler.end[1]))

    if not program_alive:
        failures.append("the program ended by itself (status %s)" % program_status)
    if client_status != 0:
        failures.append("the client failed (status %s)" % client_status)
    for name, text in (("program", program.stderr_text()), ("client", client.stderr_text())):
        if SANITIZER.search(text):
            failures.append("%s: sanitizer report:\n%s" % (name, text[-4000:]))
        elif name == "client" and text.strip():
            failures.append("client: %s" % text.strip()[-2000:])

    accepted, summary = client.results()
    sent = client_supply.sent_statuses()
    strangers = [s for s in accepted if s not in sent]
    counts = summary["summary"] if summary else {}
    print("\nclient: %d statuses accepted, %d not sent by the simulator"
          % (len(accepted), len(strangers)))
    print("client: batches %d: %d completed, %d refused, %d timed out (each said so); "
          "%d sends failed visibly" % (counts.get("batches", 0), counts.get("completed", 0),
                                       counts.get("refused", 0), counts.get("timed_out", 0),
                                       counts.get("send_failures", 0)))
    if summary:
        for text, times in sorted(summary["errors"].items()):
            print("client:   %dx %s" % (times, text))
        print("client: messages: %s" % summary["messages"])
    if strangers:
        failures.append("the client accepted statuses the simulator never sent: %s" % strangers[:5])
    if summary is None:
        failures.append("the client wrote no summary")
    else:
        open_batch = 1 if counts["batches"] > counts["completed"] + counts["refused"] + \
            counts["timed_out"] else 0
        if counts["batches"] - open_batch != counts["completed"] + counts["refused"] + \
                counts["timed_out"]:
            failures.append("batches unaccounted for: %s" % counts)
        if counts["completed"] == 0:
            failures.append("no batch completed")

    for name in ("program", "client"):
        if name in back:
            print("%s: link back %.2f s after the replug (first status reply)"
                  % (name, back[name] / 1000.0))
        else:
            failures.append("%s: the link did not come back after the replug" % name)

    if failures:
        print("\nFAILED:\n- " + "\n- ".join(failures))
        return 1
    print("\nSoak passed; files in %s" % folder)
    shutil.rmtree(folder, ignore_errors=True)
    return 0


def replug_trials(options):
    """Unplugs and replugs a fault-free supply repeatedly and measures, for the
    program and for the client, the time from the replug to the supply's first
    status reply."""
    folder = tempfile.mkdtemp(prefix="ln-replug-")
    chooser = random.Random(7)
    xvfb = None if os.environ.get("DISPLAY") else Xvfb()
    figures = {}
    for name in ("program", "client"):
        supply = Supply(options.build, os.path.join(folder, name), [])
        os.makedirs(supply.folder)
        supply.plug()
        env = supply.env()
        if name == "program":
            if xvfb:
                env["DISPLAY"] = xvfb.display
            runner = Program(options.build, supply.folder, env)
        else:
            runner = Client(options.build, supply.folder, env, 10 * 3600)
        times = []
        try:
            deadline = time.monotonic() + 30
            while supply.first_status_ms() is None and time.monotonic() < deadline:
                time.sleep(0.1)
            for _ in range(options.replug_trials):
                supply.unplug()
                time.sleep(chooser.uniform(1.0, 6.0))
                supply.replug()
                deadline = time.monotonic() + 60
                while supply.first_status_ms() is None and time.monotonic() < deadline:
                    time.sleep(0.05)
                ms = supply.first_status_ms()
                times.append(ms / 1000.0 if ms is not None else float("inf"))
                time.sleep(1.0)
        finally:
            runner.stop()
            if supply.process:
                supply.unplug()
        figures[name] = times
        print("%s: %s" % (name, " ".join("%.2f" % t for t in times)), flush=True)
    if xvfb:
        xvfb.close()
    print("\nTime from replug to the first status reply, %d trials:" % options.replug_trials)
    for name, times in figures.items():
        print("%-8s median %.2f s, worst %.2f s" % (name, statistics.median(times), max(times)))
    shutil.rmtree(folder, ignore_errors=True)
    return 0 if all(max(t) != float("inf") for t in figures.values()) else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--seconds", type=float, default=600.0)
    parser.add_argument("--replug-trials", type=int, default=0)
    options = parser.parse_args()
    options.build = os.path.abspath(options.build)
    if options.replug_trials:
        return replug_trials(options)
    return soak(options)


if __name__ == "__main__":
    sys.exit(main())
