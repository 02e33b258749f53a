"""Every ELF file the build makes, and every one `cmake --install` puts in place,
must not let the dynamic loader search a folder someone else could have written to:
no empty RUNPATH entry (it means the working directory), no relative one (the
same, a level down) and no absolute one into a writable folder ($ORIGIN-relative
entries follow the file itself).

Usage: check_runpath.py BUILD_DIR CMAKE
"""

import os
import subprocess
import sys
import tempfile

SKIPPED = {"CMakeFiles", "_CPack_Packages", "Testing"}


def elf_files(top):
    for folder, subfolders, names in os.walk(top):
        subfolders[:] = [s for s in subfolders if s not in SKIPPED]
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as file:
                if file.read(4) == b"\x7fELF":
                    yield path


def search_paths(path):
    """The RUNPATH and RPATH entries of an ELF file, as readelf shows them."""
    shown = subprocess.run(["readelf", "-d", path], capture_output=True, text=True,
                           check=True).stdout
    entries = []
    for line in shown.splitlines():
        if "(RUNPATH)" in line or "(RPATH)" in line:
            value = line.split("[", 1)[1].rsplit("]", 1)[0]
            entries.extend(value.split(":"))
    return entries


def writable(folder):
    """Whether this user could write the folder, or create it."""
    while not os.path.exists(folder):
        parent = os.path.dirname(folder)
        if parent == folder:
            return False
        folder = parent
    return os.access(folder, os.W_OK)


def faults(path):
    for entry in search_paths(path):
        if entry == "":
            yield "an empty entry (the working directory)"
        elif entry.startswith("$ORIGIN") or entry.startswith("${ORIGIN}"):
            continue
        elif not entry.startswith("/"):
            yield "the relative entry " + entry
        elif writable(entry):
            yield "the writable folder " + entry


def main():
    build, cmake = sys.argv[1], sys.argv[2]
    problems = []
    checked = 0
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        for top in (build, prefix):
            for path in elf_files(top):
                checked += 1
                problems.extend("%s: %s" % (path, fault) for fault in faults(path))
    for problem in problems:
        print(problem)
    print("%d ELF files checked, %d problems" % (checked, len(problems)))
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
