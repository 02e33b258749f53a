#!/usr/bin/env python3
"""Finds the supply on COM1..COM10, prints its model and status, sets a voltage
and a current and switches the output on (and off again unless --leave-on).
With --watch it then prints the readings every second for that many seconds,
and an unplugged adapter or a supply switched off and on again comes back by
itself; with --wait it waits for a supply that is not switched on yet.

Ports map to devices as the library maps them: SUPPLYLINK_COM<n>=/dev/... names
port n outright; otherwise port n is the n-th serial device present.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import supplylink  # noqa: E402


class Supply:
    """The host's side of the conversation: one request, one awaited reply."""

    def __init__(self, link, timeout):
        self.link = link
        self.timeout = timeout
        self.replies = []
        link.on_receive_data = lambda: self.replies.append(link.get_power_new_data_flag())

    def await_reply(self, wanted, what):
        self.replies.clear()
        if not self.link.run(until=lambda: any(r in wanted or r == supplylink.REPLY_TIMEOUT
                                               for r in self.replies),
                             timeout=self.timeout):
            raise SystemExit("No reply to %s" % what)
        if self.replies[-1] == supplylink.REPLY_TIMEOUT:
            raise SystemExit("The supply did not answer %s" % what)
        return self.replies[-1]

    def find(self, address, wait=False):
        self.link.set_power_is_single(2)
        self.link.set_power_address(address)  # starts the port search
        if not wait:
            self.await_reply((supplylink.REPLY_MODEL,), "the search")
            return
        # The search gives up after one round; reconnect=True starts it again
        # every few seconds until the supply answers.
        self.replies.clear()
        if not self.link.run(until=lambda: supplylink.REPLY_MODEL in self.replies,
                             timeout=self.timeout, reconnect=True):
            raise SystemExit("No supply answered within %g s" % self.timeout)

    def watch(self, seconds):
        """Prints the readings once a second. While the supply is away the loop
        keeps looking for it (reconnect=True) and says so once."""
        end = time.monotonic() + seconds
        away = False
        while time.monotonic() < end:
            tick = time.monotonic()
            self.replies.clear()
            if self.link.port_open:
                try:
                    self.link.set_power_read_output_data()
                except supplylink.SupplyLinkError:
                    pass  # the port went away this very moment; the search brings it back
            self.link.run(until=lambda: supplylink.REPLY_STATUS in self.replies, timeout=1.0,
                          reconnect=True)
            if supplylink.REPLY_STATUS in self.replies:
                datas = self.link.get_power_datas()
                print("%s%.3f V  %.3f A" % ("Back:     " if away else "Reading:  ",
                                            datas.voltage, datas.current), flush=True)
                away = False
            elif not away:
                print("The supply does not answer; looking for it", flush=True)
                away = True
            self.link.run(timeout=max(0.0, tick + 1.0 - time.monotonic()), reconnect=True)

    def status(self):
        self.link.set_power_read_output_data()
        self.await_reply((supplylink.REPLY_STATUS,), "the status query")
        return self.link.get_power_datas()

    def run_batch(self, prepare_steps):
        """Prepares the steps, then sends them one at a time, each after the
        previous one was acknowledged."""
        self.link.set_power_step_count(len(prepare_steps))
        for index, prepare in enumerate(prepare_steps):
            prepare(index)
        for index in range(len(prepare_steps)):
            self.link.set_power_run_steps(index)
            self.await_reply((supplylink.REPLY_CTRL_RESULT,), "step %d" % index)
            result = self.link.get_power_ctrl_result()
            if result != supplylink.RESULT_OPERATION_CORRECT:
                raise SystemExit("Step %d: %s" % (index, supplylink.describe_result(result)))


def show_status(datas):
    print("Output:   %s" % ("on" if datas.out_state else "off"))
    print("Measured: %.3f V  %.3f A" % (datas.voltage, datas.current))
    print("Set:      %.3f V  %.3f A  (limit %.3f V)"
          % (datas.voltage_preset, datas.current_preset, datas.voltage_max))
    print("Control:  %s" % ("PC" if datas.ctrl_model else "panel"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--address", type=int, default=0)
    parser.add_argument("--voltage", type=float, default=5.0)
    parser.add_argument("--current", type=float, default=1.0)
    parser.add_argument("--library", help="path of libSupplyLinkProj.so")
    parser.add_argument("--timeout", type=float, default=15.0, help="seconds per reply")
    parser.add_argument("--leave-on", action="store_true")
    parser.add_argument("--wait", action="store_true",
                        help="keep searching until a supply answers (up to --timeout)")
    parser.add_argument("--watch", type=float, default=0, metavar="SECONDS",
                        help="then print the readings every second for SECONDS")
    options = parser.parse_args()

    with supplylink.SupplyLink(options.library) as link:
        link.set_message_hook(lambda text: print("Message: " + text, file=sys.stderr))
        supply = Supply(link, options.timeout)
        supply.find(options.address, options.wait)
        print("Model:    %s" % link.get_power_model())
        print("Version:  %s" % link.get_power_version())
        show_status(supply.status())

        print("Setting %.3f V and %.3f A, output on" % (options.voltage, options.current))
        supply.run_batch([
            lambda i: link.set_power_ctrl_mode(i, 1),
            lambda i: link.set_power_voltage_preset(i, options.voltage),
            lambda i: link.set_power_current_preset(i, options.current),
            lambda i: link.set_power_output_state(i, 1),
        ])
        show_status(supply.status())
        if options.watch > 0:
            supply.watch(options.watch)
        if not options.leave_on:
            supply.run_batch([lambda i: link.set_power_output_state(i, 0)])
            print("Output switched off")
        link.set_comm_stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
