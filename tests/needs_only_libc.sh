#!/usr/bin/env bash
# A run of pelmo loads the C library alone (and, on some processors, the dynamic loader
# by name): each further shared library (libgcc_s for a builtin without an instruction,
# libstdc++) costs a run more than converting a typical file.
# Usage: needs_only_libc.sh PROGRAM
set -uo pipefail
command -v readelf >/dev/null || { echo "no readelf here"; exit 77; }
needed=$(LC_ALL=C readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "$1 is linked statically"; exit 77; }
others=$(echo "$needed" | grep -v -x -e 'libc\.so\.6' -e 'ld-linux.*\.so\.[0-9]*' -e 'ld64\.so\.[0-9]*')
if [ -n "$others" ]; then
  echo "$1 needs $(echo $others) beside the C library"
  exit 1
fi
echo "$1 needs $(echo $needed)"
