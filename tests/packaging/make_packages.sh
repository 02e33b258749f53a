#!/bin/sh
# The packages for the tests: scripts/package into the given folder, or a skip
# (77) where the Debian tools are missing.
if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "SKIPPED: dpkg-deb is missing, so no Debian package can be made here"
  exit 77
fi
exec "$1" "$2"
