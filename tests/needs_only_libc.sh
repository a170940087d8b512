#!/usr/bin/env bash
# A run of pelmo loads the C library alone (and, on some processors, the dynamic loader
# by name): each further shared library (libgcc_s for a builtin without an instruction,
# libstdc++) costs a run more than converting a typical file.
# Usage: needs_only_libc.sh PROGRAM
# Exits 77 (skipped) where readelf (Debian package binutils) is missing, or 1 then if
# PELMO_REQUIRE_TOOLS is set, and where PROGRAM is linked statically.
set -uo pipefail
if ! command -v readelf >/dev/null; then
  echo "readelf not found: install the Debian package binutils"
  if [ -n "${PELMO_REQUIRE_TOOLS:-}" ]; then
    echo "FAILED: PELMO_REQUIRE_TOOLS is set, and a tool is missing"
    exit 1
  fi
  exit 77
fi
needed=$(LC_ALL=C readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "$1 is linked statically"; exit 77; }
others=$(echo "$needed" | grep -v -x -e 'libc\.so\.6' -e 'ld-linux.*\.so\.[0-9]*' -e 'ld64\.so\.[0-9]*')
if [ -n "$others" ]; then
  echo "$1 needs $(echo $others) beside the C library"
  exit 1
fi
echo "$1 needs $(echo $needed)"
