#!/usr/bin/env python3
"""The Python client's half of the fault soak: drives the supply the way the
desktop program does, for a given time, through whatever the line does to it.

Every 200 ms tick either asks for the status or sends the next step of the
current batch (each step repeated until the supply answers it); every few
seconds a new batch of two voltage set-points starts. The loop runs with
reconnect=True, so an unplugged supply is searched for again.

Writes one JSON line per accepted status and a summary line at the end to --out.
"""

import argparse
import json
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import supplylink  # noqa: E402

REPLY_RESULT, REPLY_STATUS, REPLY_MODEL = (supplylink.REPLY_CTRL_RESULT, supplylink.REPLY_STATUS,
                                          supplylink.REPLY_MODEL)
RESULT_DONE, RESULT_CHECK_ERROR = supplylink.RESULT_OPERATION_CORRECT, supplylink.RESULT_CHECK_ERROR
TICK = 0.2
BATCH_EVERY = 3.0
BATCH_DEADLINE = 15.0  # a batch not answered by then counts as failed, and says so


class Driver:
    def __init__(self, link, out, seed):
        self.link = link
        self.out = out
        self.random = random.Random(seed)
        self.poll_status = False
        self.steps = []  # values of the current batch's steps
        self.done_steps = 0
        self.batch_started = None
        self.counts = {"statuses": 0, "batches": 0, "completed": 0, "refused": 0,
                       "timed_out": 0, "send_failures": 0, "models": 0, "bad_events": 0}
        self.errors = {}
        self.next_batch = time.monotonic() + BATCH_EVERY
        self.voltage_max = 5.0
        link.on_receive_data = self.on_receive_data

    def on_receive_data(self):
        code = self.link.get_power_new_data_flag()
        if code <= 0:
            self.counts["bad_events"] += 1
            return
        if code == REPLY_MODEL:
            self.counts["models"] += 1
            if not self.poll_status and not self.steps:
                self.poll_status = True
        elif code == REPLY_STATUS and self.poll_status:
            d = self.link.get_power_datas()
            self.counts["statuses"] += 1
            self.voltage_max = d.voltage_max
            self.out.write(json.dumps({"status": ["%.3f" % v for v in (
                d.voltage, d.current, d.voltage_preset, d.current_preset, d.voltage_max)]}) + "\n")
        elif code == REPLY_RESULT and self.steps:
            result = self.link.get_power_ctrl_result()
            if result == RESULT_CHECK_ERROR:
                return  # garbled on the way: the step goes out again
            if result != RESULT_DONE:
                self.finish("refused", supplylink.describe_result(result))
                return
            self.done_steps += 1
            if self.done_steps >= len(self.steps):
                self.finish("completed")

    def finish(self, outcome, why=None):
        self.counts[outcome] += 1
        if why:
            self.errors[why] = self.errors.get(why, 0) + 1
        self.steps = []
        self.done_steps = 0
        self.poll_status = True

    def start_batch(self):
        value = round(self.random.uniform(0.1, 0.9 * self.voltage_max), 3)
        self.steps = [value, value]
        self.done_steps = 0
        self.batch_started = time.monotonic()
        self.counts["batches"] += 1
        self.poll_status = False
        self.link.set_power_step_count(2)
        for index, volts in enumerate(self.steps):
            self.link.set_power_voltage_preset(index, volts)

    def tick(self):
        now = time.monotonic()
        if self.steps and now - self.batch_started > BATCH_DEADLINE:
            self.finish("timed_out", "batch not answered within %g s" % BATCH_DEADLINE)
        if not self.steps and self.poll_status and now >= self.next_batch:
            self.next_batch = now + BATCH_EVERY
            self.start_batch()
        if not self.link.port_open:
            return
        try:
            if self.steps:
                self.link.set_power_run_steps(self.done_steps)
            elif self.poll_status:
                self.link.set_power_read_output_data()
            else:  # not identified yet: ask for the model, as the program does
                self.link.set_power_step_count(1)
                self.link.set_power_read_type(0)
                self.link.set_power_run_steps(0)
        except supplylink.SupplyLinkError as error:
            # The port went away between the check and the send: a visible
            # failure, and the reconnecting loop brings the supply back.
            self.counts["send_failures"] += 1
            self.errors[str(error)] = self.errors.get(str(error), 0) + 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--library")
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()

    messages = []
    with open(options.out, "w", encoding="utf-8") as out, \
            supplylink.SupplyLink(options.library) as link:
        link.set_message_hook(messages.append)
        driver = Driver(link, out, options.seed)
        link.set_comm_port(1)
        link.set_power_is_single(2)
        link.set_power_address(0)
        end = time.monotonic() + options.seconds
        next_tick = time.monotonic()
        while time.monotonic() < end:
            next_tick += TICK
            driver.tick()
            link.run(timeout=max(0.0, next_tick - time.monotonic()), reconnect=True)
        link.set_comm_stop()
        out.write(json.dumps({"summary": driver.counts, "errors": driver.errors,
                              "messages": messages}) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
