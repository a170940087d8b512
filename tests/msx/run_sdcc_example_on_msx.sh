#!/usr/bin/env bash
# The SDCC example, compiled and linked with SDCC and converted by pelmo --place, runs
# on an emulated MSX1 and prints the sum it computes from initialised variables and
# constants. Without --place the same file is refused; an image without its start-up
# code fails the check.
# Usage: run_sdcc_example_on_msx.sh PELMO RUN_ON_MSX EXAMPLE_FOLDER
# Exits 77 (skipped) where SDCC, openMSX or C-BIOS is missing, or 1 then if
# PELMO_REQUIRE_TOOLS is set. Runs of pelmo go through PELMO_WRAPPER.
set -uo pipefail
pelmo=$1 run_on_msx=$2 example=$3
expected='SDCC sum: 246 (12+60+174)'
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

skip() {
  echo "$1"
  if [ -n "${PELMO_REQUIRE_TOOLS:-}" ]; then
    echo "FAILED: PELMO_REQUIRE_TOOLS is set, and a tool is missing"
    exit 1
  fi
  echo "skipped: the SDCC example needs the Debian packages sdcc, openmsx and cbios"
  exit 77
}
command -v sdcc >/dev/null && command -v sdasz80 >/dev/null ||
  skip "sdcc not found: install the Debian package sdcc"
sdcc --version | head -n 1

# The build as the README gives it: the start-up code first, at the load address C000,
# the code from C020, the variables after it.
if ! sdasz80 -o "$work/crt0.rel" "$example/crt0.s" ||
  ! sdcc -mz80 --no-std-crt0 --code-loc 0xC020 --data-loc 0 -o "$work/sum.ihx" \
    "$work/crt0.rel" "$example/sum.c"; then
  echo "FAILED: SDCC could not build the example"
  exit 1
fi

failures=0
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"

# shellcheck disable=SC2086 # the wrapper is a command and its options
${PELMO_WRAPPER:-} "$pelmo" "$work/sum.ihx" "$work/unplaced.bin" 2>"$work/err"
expect 1 "--place puts each record at its own address" \
  "the linked file is refused without --place" $?

# shellcheck disable=SC2086
${PELMO_WRAPPER:-} "$pelmo" --place "$work/sum.ihx" "$work/sum.bin" 2>"$work/err"
expect 0 "" "pelmo --place converts the linked file" $?

"$run_on_msx" "$work/sum.bin" "$expected" >"$work/screen" 2>"$work/err"
status=$?
if [ "$status" -eq 2 ] && grep -q 'install the Debian package' "$work/err"; then
  skip "$(cat "$work/err")"
fi
expect 0 "" "the program prints its sum" "$status"

# Without its start-up code (the records below C020), run from main: the initialised
# variables (the label and the counts) never get their values, and only the constants
# come out right: the screen reads "0 (12+60+174)".
main=$(awk '$2 == "_main" { print $1 }' "$work/sum.map")
while IFS= read -r line; do
  line=${line%$'\r'}
  [ "${line:7:2}" = 00 ] && [ $((16#${line:3:4})) -lt $((0xC020)) ] && continue
  printf '%s\n' "$line"
done <"$work/sum.ihx" >"$work/without_start_up.ihx"
# shellcheck disable=SC2086
${PELMO_WRAPPER:-} "$pelmo" --place --exec "${main: -4}" "$work/without_start_up.ihx" \
  "$work/without_start_up.bin" 2>"$work/err"
expect 0 "" "the file without its start-up code converts" $?
"$run_on_msx" "$work/without_start_up.bin" "$expected" >"$work/screen" 2>"$work/err"
expect 1 "no row of the screen reads" "the image without its start-up code fails the check" $?
grep -qx '0 (12+60+174)' "$work/screen" ||
  { echo "FAILED: main did not run in the image without its start-up code"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
