#!/usr/bin/env bash
# A run of pelmo loads the C library alone: each further shared library (libgcc_s for
# a builtin without an instruction, libstdc++) costs a run more than converting a
# typical file. Usage: needs_only_libc.sh PROGRAM
set -uo pipefail
command -v readelf >/dev/null || { echo "no readelf here"; exit 77; }
needed=$(LC_ALL=C readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "$1 is linked statically"; exit 77; }
if [ "$needed" != "libc.so.6" ]; then
  echo "$1 needs $(echo $needed), where libc.so.6 alone will do"
  exit 1
fi
echo "$1 needs libc.so.6 alone"
