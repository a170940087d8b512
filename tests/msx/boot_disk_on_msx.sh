#!/usr/bin/env bash
# The disk that pelmo makes of the bundled example, booted on an emulated MSX with disk
# drives: its Disk BASIC runs AUTOEXEC.BAS, which loads HELLO.BIN and runs it, and the
# screen must show the greeting. No free machine has a disk ROM: PELMO_DISK_MACHINE
# names one whose system ROMs the user has installed for openMSX, as run-on-msx's
# --machine takes it. Each case is one run:
#   boot       the disk boots into the greeting, at 720 and at 360 KiB; skipped without
#              PELMO_DISK_MACHINE, in CI too (the README asks for one boot on a real
#              disk ROM before each release);
#   cannot     run-on-msx says plainly that it cannot boot a disk without such a
#              machine: none named, or one named whose ROMs are not installed (status 2).
# Usage: boot_disk_on_msx.sh boot|cannot PELMO RUN_ON_MSX EXAMPLE_HEX
# Exits 77 (skipped) where openMSX is missing, or 1 then if PELMO_REQUIRE_TOOLS is set.
# Runs of pelmo go through PELMO_WRAPPER.
set -uo pipefail
what=$1 pelmo=$2 run_on_msx=$3 example=$4
greeting='Hello from pelmo! Loaded at C000.'
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

if ! command -v openmsx >/dev/null; then
  echo "openmsx not found: install the Debian package openmsx"
  if [ -n "${PELMO_REQUIRE_TOOLS:-}" ]; then
    echo "FAILED: PELMO_REQUIRE_TOOLS is set, and a tool is missing"
    exit 1
  fi
  exit 77
fi
if [ "$what" = boot ] && [ -z "${PELMO_DISK_MACHINE:-}" ]; then
  echo "skipped: PELMO_DISK_MACHINE names no machine with disk drives whose system ROMs are installed"
  exit 77
fi

failures=0
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"

for size in 720 360; do
  # shellcheck disable=SC2086 # the wrapper is a command and its options
  if ! ${PELMO_WRAPPER:-} "$pelmo" --disk-size "$size" "$example" "$work/hello$size.dsk"; then
    echo "FAILED: pelmo could not convert $example"
    exit 1
  fi
done

case $what in
boot)
  for size in 720 360; do
    "$run_on_msx" --machine "$PELMO_DISK_MACHINE" "$work/hello$size.dsk" "$greeting" \
      >"$work/screen" 2>"$work/err"
    expect 0 "" "the $size KiB disk boots on $PELMO_DISK_MACHINE into the greeting" $?
  done
  ;;
cannot)
  "$run_on_msx" "$work/hello720.dsk" "$greeting" >/dev/null 2>"$work/err"
  expect 2 "cannot boot it on C-BIOS, which has no disk ROM" "a disk without --machine" $?
  "$run_on_msx" --machine No_Such_Machine "$work/hello720.dsk" "$greeting" >/dev/null 2>"$work/err"
  expect 2 "openMSX cannot start the machine No_Such_Machine" "a machine openMSX does not know" $?
  # A machine with disk drives, whose ROMs are not installed here; where they are, the
  # boot case shows what it does.
  export OPENMSX_HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  if ! openmsx -machine Philips_NMS_8245 -testconfig >/dev/null 2>&1 </dev/null; then
    "$run_on_msx" --machine Philips_NMS_8245 "$work/hello720.dsk" "$greeting" >/dev/null 2>"$work/err"
    expect 2 "cannot boot $work/hello720.dsk: openMSX cannot start the machine Philips_NMS_8245" \
      "a machine whose system ROMs are missing" $?
  fi
  "$run_on_msx" --machine Philips_NMS_8245 "$example" "$greeting" >/dev/null 2>"$work/err"
  expect 2 "--machine is for a disk" "--machine for a file that is no disk" $?
  ;;
*)
  echo "usage: boot_disk_on_msx.sh boot|cannot PELMO RUN_ON_MSX EXAMPLE_HEX"
  exit 1
  ;;
esac
[ "$failures" -eq 0 ]
