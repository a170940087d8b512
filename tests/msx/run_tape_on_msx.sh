#!/usr/bin/env bash
# Tape files made by pelmo load on an emulated MSX1: openMSX's cassette player plays
# them and the tests' own tape loader (tape_loader.asm) reads them from the cassette
# input, as BLOAD "CAS:",R would, and starts the program. "hello": the bundled example
# from a .cas, and from a WAV at 1200 and at 2400 baud; then two faults put into the
# .cas, a type byte other than D0 and a flipped data byte, must each fail the run.
# "sdcc": the SDCC example, built with SDCC and converted with --place, from a .cas.
# The others: the bundled example from a WAV at 1200 baud with one header cut short.
# A real MSX takes a header only after 1,367 of its cycles (1,111 in a row, then 256 it
# averages), so one of 1,000 or 1,300 cycles must fail the run and one of 1,500 load.
# Usage: run_tape_on_msx.sh WHAT PELMO RUN_ON_MSX EXAMPLES_FOLDER, WHAT one of hello,
# sdcc, 1000_cycle_file_header_fails, 1000_cycle_data_header_fails,
# 1300_cycle_data_header_fails and 1500_cycle_data_header_loads
# Exits 77 (skipped) where openMSX, C-BIOS, pasmo (or for sdcc, SDCC) is missing, or 1
# then if PELMO_REQUIRE_TOOLS is set. Runs of pelmo go through PELMO_WRAPPER.
set -uo pipefail
what=$1 pelmo=$2 run_on_msx=$3 examples=$4
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

skip() {
  echo "$1"
  if [ -n "${PELMO_REQUIRE_TOOLS:-}" ]; then
    echo "FAILED: PELMO_REQUIRE_TOOLS is set, and a tool is missing"
    exit 1
  fi
  echo "skipped: the tape runs need the Debian packages openmsx, cbios and pasmo (and sdcc)"
  exit 77
}

failures=0
greeting='Hello from pelmo! Loaded at C000.'
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"

# pelmo OPTIONS... : a run of pelmo that must succeed.
convert() {
  # shellcheck disable=SC2086 # the wrapper is a command and its options
  ${PELMO_WRAPPER:-} "$pelmo" "$@" 2>"$work/err"
  expect 0 "" "pelmo $*" $?
}

# emulate FILE TEXT: the emulated run of FILE, looking for TEXT; skips where the
# emulator or what it needs is missing, so that a run meant to fail is not taken for one
# that failed.
emulate() {
  "$run_on_msx" "$1" "$2" >"$work/screen" 2>"$work/err"
  status=$?
  if [ "$status" -eq 2 ] && grep -q 'install the Debian package' "$work/err"; then
    skip "$(cat "$work/err")"
  fi
}

# run FILE TEXT NAME: the emulated run of FILE must show TEXT.
run() {
  emulate "$1" "$2"
  expect 0 "" "$3" "$status"
}

# fails FILE TEXT MESSAGE NAME: the emulated run of FILE must fail, with MESSAGE.
fails() {
  emulate "$1" "$2"
  expect 1 "$3" "$4" "$status"
}

# patch FILE OFFSET BYTES...: writes the bytes (hexadecimal) over FILE from OFFSET on.
patch() {
  local file=$1 offset=$2
  shift 2
  # shellcheck disable=SC2059 # the format is the bytes, as \xHH escapes
  printf "$(printf '\\x%s' "$@")" |
    dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# cut BLOCK CYCLES: the example as a WAV at 1200 baud, in $work/cut.wav with the header
# of BLOCK (file or data) cut to CYCLES.
cut() {
  convert -f wav "$examples/hello.hex" "$work/hello.wav"
  bash "$(dirname "$0")/cut_wav_header.sh" "$work/hello.wav" "$work/cut.wav" "$1" "$2" \
    >"$work/err" 2>&1
  expect 0 "cut to $2" "the $1 header cut to $2 cycles" $?
}

case $what in
hello)
  convert -f cas "$examples/hello.hex" "$work/hello.cas"
  convert -f wav "$examples/hello.hex" "$work/hello.wav"
  convert -f wav --baud 2400 "$examples/hello.hex" "$work/hello2400.wav"
  run "$work/hello.cas" "$greeting" "the example prints its greeting from a .cas"
  run "$work/hello.wav" "$greeting" "the example prints its greeting from a WAV at 1200 baud"
  run "$work/hello2400.wav" "$greeting" "the example prints its greeting from a WAV at 2400 baud"

  # The faults. The ten type bytes stand from offset 8; the data from 38, and the
  # greeting's H 12 bytes into it.
  cp "$work/hello.cas" "$work/type.cas"
  patch "$work/type.cas" 8 d3 d3 d3 d3 d3 d3 d3 d3 d3 d3
  fails "$work/type.cas" "$greeting" "block type D3, not D0" "a .cas of another type fails"
  cp "$work/hello.cas" "$work/flipped.cas"
  patch "$work/flipped.cas" 50 49
  fails "$work/flipped.cas" "$greeting" "no row of the screen reads" \
    "a .cas with a data byte flipped does not print the greeting"
  grep -q '^Iello from pelmo' "$work/screen" ||
    { echo "FAILED: the flipped byte did not reach the screen"; failures=$((failures + 1)); }
  ;;
sdcc)
  if ! command -v sdcc >/dev/null || ! command -v sdasz80 >/dev/null; then
    skip "sdcc not found: install the Debian package sdcc"
  fi
  if ! sdasz80 -o "$work/crt0.rel" "$examples/sdcc/crt0.s" ||
    ! sdcc -mz80 --no-std-crt0 --code-loc 0xC020 --data-loc 0 -o "$work/sum.ihx" \
      "$work/crt0.rel" "$examples/sdcc/sum.c"; then
    echo "FAILED: SDCC could not build the example"
    exit 1
  fi
  convert --place -f cas "$work/sum.ihx" "$work/sum.cas"
  run "$work/sum.cas" 'SDCC sum: 246 (12+60+174)' "the SDCC example prints its sum from a .cas"
  ;;
1000_cycle_file_header_fails)
  # The data block's header is taken for the file's, and the block's first byte, the
  # start address's low byte, for a type byte.
  cut file 1000
  fails "$work/cut.wav" "$greeting" "block type 00, not D0" \
    "a WAV whose file header block's header is 1,000 cycles fails"
  ;;
1000_cycle_data_header_fails)
  cut data 1000
  fails "$work/cut.wav" "$greeting" "no header of the data block found on the tape" \
    "a WAV whose data block's header is 1,000 cycles fails"
  ;;
1300_cycle_data_header_fails)
  # Taken for a header after 1,111 cycles, but the 256 averaged run into the block,
  # which is then misread: what the run ends in tells nothing more.
  cut data 1300
  fails "$work/cut.wav" "$greeting" "" "a WAV whose data block's header is 1,300 cycles fails"
  cat "$work/err"
  ;;
1500_cycle_data_header_loads)
  cut data 1500
  run "$work/cut.wav" "$greeting" "a WAV whose data block's header is 1,500 cycles loads"
  ;;
*)
  echo "usage: run_tape_on_msx.sh WHAT PELMO RUN_ON_MSX EXAMPLES_FOLDER (see its first lines)"
  exit 1
  ;;
esac
[ "$failures" -eq 0 ]
