#!/usr/bin/env bash
# The disks pelmo writes, read by openMSX's own disk code: its diskmanipulator exports
# the files of a disk put in the virtual drive, under C-BIOS with the power off, and
# each must be what pelmo put there, byte for byte: NAME.BIN what -f bload writes with
# the same options, AUTOEXEC.BAS the line that loads and runs it, ending CR LF and 1Ah.
# Its listing shows sizes that are not the files', so the bytes are compared. Each
# size, a name given, --place and --exec.
# Usage: read_disk_on_msx.sh PELMO EXAMPLES_FOLDER
# Exits 77 (skipped) where openMSX or C-BIOS is missing, or 1 then if PELMO_REQUIRE_TOOLS
# is set. Runs of pelmo go through PELMO_WRAPPER.
set -uo pipefail
pelmo=$1 examples=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

skip() {
  echo "$1"
  if [ -n "${PELMO_REQUIRE_TOOLS:-}" ]; then
    echo "FAILED: PELMO_REQUIRE_TOOLS is set, and a tool is missing"
    exit 1
  fi
  echo "skipped: reading the disks needs the Debian packages openmsx and cbios"
  exit 77
}
command -v openmsx >/dev/null || skip "openmsx not found: install the Debian package openmsx"
export OPENMSX_HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
openmsx -machine C-BIOS_MSX1 -testconfig >"$work/log" 2>&1 ||
  skip "openMSX has no C-BIOS_MSX1 machine: install the Debian package cbios"

failures=0
fail() {
  echo "FAILED $1"
  failures=$((failures + 1))
}

# The files of DISK, exported by openMSX into the folder FOLDER.
export_files() {
  mkdir -p "$2"
  cat >"$work/export.tcl" <<TCL
set renderer none
set power off
if {[catch {
  virtual_drive {$1}
  diskmanipulator export virtual_drive {$2}
} message]} {
  set file [open {$work/export_error} w]
  puts \$file \$message
  close \$file
}
exit
TCL
  rm -f "$work/export_error"
  timeout 120 openmsx -machine C-BIOS_MSX1 -script "$work/export.tcl" >"$work/log" 2>&1 </dev/null
  [ ! -e "$work/export_error" ] || cat "$work/export_error"
}

# check NAME INPUT DISK_OPTIONS LOAD_OPTIONS BASE AUTOEXEC: pelmo DISK_OPTIONS INPUT
# NAME.dsk gives a disk of AUTOEXEC.BAS, whose bytes are AUTOEXEC (printf's escapes), and
# BASE.BIN, the bytes of pelmo -f bload LOAD_OPTIONS INPUT.
check() {
  local name=$1 input=$2 base=$5 autoexec=$6 disk_options load_options
  read -ra disk_options <<<"$3"
  read -ra load_options <<<"$4"
  # shellcheck disable=SC2086 # the wrapper is a command and its options
  if ! ${PELMO_WRAPPER:-} "$pelmo" "${disk_options[@]}" "$input" "$work/$name.dsk" ||
    ! ${PELMO_WRAPPER:-} "$pelmo" -f bload "${load_options[@]}" "$input" "$work/$name.bin"; then
    fail "$name: pelmo wrote no disk or no load image"
    return
  fi
  export_files "$work/$name.dsk" "$work/$name"
  local lower held
  lower=$(printf '%s' "$base" | tr '[:upper:]' '[:lower:]')
  held=$(cd "$work/$name" && ls -A | paste -sd ' ')
  if [ "$held" != "autoexec.bas $lower.bin" ]; then
    fail "$name: openMSX exported: $held"
    return
  fi
  # shellcheck disable=SC2059 # the format is the text, its escapes the bytes
  printf "$autoexec" >"$work/$name.bas"
  local before=$failures
  cmp -s "$work/$name/autoexec.bas" "$work/$name.bas" || fail "$name: AUTOEXEC.BAS differs"
  cmp -s "$work/$name/$lower.bin" "$work/$name.bin" || fail "$name: $base.BIN differs"
  [ "$failures" -gt "$before" ] || echo "ok $name: openMSX reads AUTOEXEC.BAS and $base.BIN"
}

hello=$examples/hello.hex
check hello "$hello" "" "" HELLO '10 CLEAR 200,&HBFFF:BLOAD"HELLO.BIN",R\r\n\032'
check game360 "$hello" "--disk-size 360 --name game" "" GAME \
  '10 CLEAR 200,&HBFFF:BLOAD"GAME.BIN",R\r\n\032'
# Two records at 9000 with a hole between them, placed, and run from the second.
printf ':029000004142EB\n:01901000431C\n:00000001FF\n' >"$work/placed.hex"
check placed "$work/placed.hex" "-f dsk --place -x 9010" "--place -x 9010" PLACED \
  '10 BLOAD"PLACED.BIN",R\r\n\032'
[ "$failures" -eq 0 ]
