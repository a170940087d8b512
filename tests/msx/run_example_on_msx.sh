#!/usr/bin/env bash
# The bundled example, converted by pelmo, runs on an emulated MSX1 and prints its
# greeting; the same check given a wrong image reports the failure.
# Usage: run_example_on_msx.sh PELMO RUN_ON_MSX EXAMPLE_HEX
# Exits 77 (skipped) where openMSX or C-BIOS is missing, or 1 then if
# PELMO_REQUIRE_TOOLS is set. Runs of pelmo go through PELMO_WRAPPER, as in the other
# end-to-end tests.
set -uo pipefail
pelmo=$1 run_on_msx=$2 example=$3
greeting='Hello from pelmo! Loaded at C000.'
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2086 # the wrapper is a command and its options
if ! ${PELMO_WRAPPER:-} "$pelmo" "$example" "$work/hello.bin"; then
  echo "FAILED: pelmo could not convert $example"
  exit 1
fi

"$run_on_msx" "$work/hello.bin" "$greeting" 2>"$work/err"
status=$?
if [ "$status" -eq 2 ] && grep -q 'install the Debian package' "$work/err"; then
  cat "$work/err"
  if [ -n "${PELMO_REQUIRE_TOOLS:-}" ]; then
    echo "FAILED: PELMO_REQUIRE_TOOLS is set, and a tool is missing"
    exit 1
  fi
  echo "skipped: the emulated run needs the Debian packages openmsx and cbios"
  exit 77
fi

failures=0
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"
expect 0 "" "the example prints its greeting" "$status"

# Wrong images, made from the right one: each must fail the check.
bytes() { printf "$(printf '\\x%02x' "$@")"; }
read -r type start_low start_high end_low end_high exec_low exec_high \
  < <(od -An -tu1 -N7 "$work/hello.bin")
start=$((start_high << 8 | start_low)) end=$((end_high << 8 | end_low))
data() { tail -c +8 "$work/hello.bin"; }
{
  bytes "$type" $(((start + 1) & 0xFF)) $(((start + 1) >> 8)) \
    $(((end + 1) & 0xFF)) $(((end + 1) >> 8)) "$exec_low" "$exec_high"
  data
} >"$work/shifted.bin"
head -c -1 "$work/hello.bin" >"$work/short.bin"
{
  bytes 0xFD "$start_low" "$start_high" "$end_low" "$end_high" "$exec_low" "$exec_high"
  data
} >"$work/type.bin"

check_wrong() {
  "$run_on_msx" "$work/$1.bin" "$greeting" >/dev/null 2>"$work/err"
  expect 1 "$2" "$3" $?
}
check_wrong shifted "no row of the screen reads" "start and end shifted by one"
check_wrong short "47 data bytes" "one data byte short"
check_wrong type "type byte FD" "type byte not FE"
[ "$failures" -eq 0 ]
