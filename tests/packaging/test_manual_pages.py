"""The manual pages: each one formats without a warning, and a program's page
names the same options as its --help.

Environment (set by the build's test definition): LN_MANUAL_PAGES, rows
"name|page source|program" separated by commas (no program: the page is only
formatted).
"""

import os
import re
import subprocess
import unittest

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
# Sections that show other programs' command lines (systemctl --now) rather than
# the page's own options.
FOREIGN_SECTIONS = {"SERVICE", "EXAMPLES", "SEE ALSO"}


def pages():
    for row in os.environ["LN_MANUAL_PAGES"].split(","):
        name, page, program = row.split("|")
        yield name, page, program


def roff_text(source):
    """The page's words without roff's escapes: '\\fB\\-\\-port\\fR' -> '--port'."""
    text = source.replace("\\-", "-").replace("\\&", "")
    return re.sub(r"\\f[BIRP]", "", text)


def page_options(source):
    """The options a page names outside the sections that quote other programs."""
    options, section = set(), None
    for line in roff_text(source).splitlines():
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
            continue
        if section not in FOREIGN_SECTIONS:
            options.update(OPTION.findall(line))
    return options


class ManualPages(unittest.TestCase):
    def test_every_page_formats_without_a_warning(self):
        for name, page, _ in pages():
            with self.subTest(page=name):
                done = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                                      capture_output=True, text=True,
                                      env=dict(os.environ, MANWIDTH="80", MAN_KEEP_STDERR="1"))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, "")
                # The NAME line is what apropos and whatis index.
                self.assertRegex(done.stdout, r"NAME\n\s+%s - \S" % re.escape(name))

    def test_page_and_help_name_the_same_options(self):
        for name, page, program in pages():
            if not program:
                continue
            with self.subTest(program=name):
                done = subprocess.run([program, "--help"], capture_output=True, text=True,
                                      timeout=30)
                self.assertEqual(done.returncode, 0, done.stderr)
                # Every program takes --help, whether its text lists it or not.
                in_help = set(OPTION.findall(done.stdout)) | {"--help"}
                with open(page, encoding="utf-8") as source:
                    in_page = page_options(source.read()) | {"--help"}
                self.assertEqual(sorted(in_page - in_help), [], "in the page, not in --help")
                self.assertEqual(sorted(in_help - in_page), [], "in --help, not in the page")

    def test_options_are_read_from_roff_as_the_reader_sees_them(self):
        # The comparison is only as good as this reading of the page's source.
        source = "\n".join([
            ".SH OPTIONS", ".TP", ".BI \\-\\-poll\\-interval \" MS\"",
            "\\fB\\-\\-no\\-log\\fR and \\-\\-seed", ".SH SERVICE",
            ".B systemctl enable \\-\\-now unit"])
        self.assertEqual(page_options(source), {"--poll-interval", "--no-log", "--seed"})


if __name__ == "__main__":
    unittest.main()
