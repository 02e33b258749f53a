"""The user manual's SCPI section and `ln4300-scpi --help` describe the same
server: the manual names every command --help lists, and both list the same
error numbers, so a user reading either finds what SYSTem:ERRor? can answer."""

import html
import os
import re
import subprocess
import unittest

MANUAL = os.path.join(os.path.dirname(__file__), "..", "..", "data", "help", "LN4300.html")
ERROR_NUMBER = re.compile(r"(?<![\w.])-[1-3]\d\d(?!\d)")
# A command as the reference writes it: a common command (*IDN?) or a header with
# upper-case short forms, lower-case long forms and [optional] nodes.
COMMAND = re.compile(r"\*[A-Z]{3}\??|\[?[A-Z]+[a-z]*[\[\]:A-Za-z]*\??")


def scpi_section():
    with open(MANUAL, encoding="utf-8") as source:
        page = source.read()
    start, end = page.index('name="scpi"'), page.index('name="ctl"')
    return html.unescape(re.sub(r"<[^>]+>", " ", page[start:end]))


def server_help():
    done = subprocess.run([os.environ["LN4300_SCPI"], "--help"], capture_output=True,
                          text=True, timeout=30)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    return done.stdout


def commands_in(text):
    """Headers and common commands, without option names, values or unit words."""
    block = text[text.index("Commands"):text.index("Numbers take")]
    found = set()
    for token in COMMAND.findall(block):
        if token.startswith("*") or any(c.islower() for c in token):
            found.add(token)
    return found


def named(command, text):
    """A command without '?' must stand on its own, not only as part of its query."""
    if command.endswith("?"):
        return command in text
    return re.search(re.escape(command) + r"(?![?\w\[:])", text) is not None


class ManualAndHelp(unittest.TestCase):
    def test_both_list_the_same_error_numbers(self):
        in_manual = set(ERROR_NUMBER.findall(scpi_section()))
        in_help = set(ERROR_NUMBER.findall(server_help()))
        self.assertEqual(sorted(in_manual - in_help), [], "in the manual, not in --help")
        self.assertEqual(sorted(in_help - in_manual), [], "in --help, not in the manual")

    def test_manual_names_every_command_of_help(self):
        manual = scpi_section()
        commands = commands_in(server_help())
        # The reading of --help must find the commands themselves, or this says nothing.
        self.assertLessEqual({"*OPC", "*OPC?", "SYSTem:VERSion?", "OUTPut[:STATe]"}, commands)
        missing = sorted(c for c in commands if not named(c, manual))
        self.assertEqual(missing, [], "in --help, not in the manual")

    def test_a_command_and_its_query_are_told_apart(self):
        self.assertTrue(named("*OPC", "*OPC? answers, *OPC does nothing"))
        self.assertFalse(named("*OPC", "*OPC? answers"))
        self.assertFalse(named("SYSTem:ERRor", "SYSTem:ERRor[:NEXT]?"))


if __name__ == "__main__":
    unittest.main()
