#!/usr/bin/env bash
# Cartridge ROMs made by pelmo from the examples in examples/rom boot on an emulated
# MSX1: C-BIOS finds the header at power-on and calls INIT, with no loader of the
# project's own, and the screen must show the example's line. Each case is one example:
#   hello      16 KiB at 4000h from pasmo (--rom-size 16); the same ROM with INIT
#              pointed at FFFF, and one byte longer, must each fail the run;
#   hello_8000 8 KiB at 8000h from pasmo, the size and start pelmo picks;
#   sdcc       32 KiB from SDCC, code and text in page 2 that the start-up code selects;
#              without that selection the run must fail;
#   ascii8, ascii16, konami, konami-scc
#              a MegaROM from sdasz80 and sdldz80 -b, whose segment 0 switches a segment
#              into the window at 8000h and prints the line it holds; booted with
#              another mapper, the run must fail;
#   konami-scc-16k, ascii8-bank-unit-16
#              a MegaROM linked in 16 KiB banks, whose bank 0 switches a bank's two
#              segments in at 8000h and A000h and prints the line its upper half holds:
#              Konami SCC's bank number counts 8 KiB segments, ASCII8's here 16 KiB banks
#              (--bank-unit 16); booted with another mapper, or ASCII8's made without
#              --bank-unit 16, the run must fail;
#   ascii8-at-its-limit, ascii16-at-its-limit, konami-at-its-limit,
#   konami-scc-at-its-limit
#              a MegaROM of the mapper's last segment (255, 255, 31, 63), the size of all
#              the segments its chip selects, which openMSX boots without a warning and
#              which prints that segment's line; one segment more is refused by pelmo.
# Usage: run_rom_on_msx.sh CASE PELMO RUN_ON_MSX EXAMPLES_FOLDER
# Exits 77 (skipped) where openMSX, C-BIOS or the case's assembler or compiler (pasmo,
# SDCC) is missing, or 1 then if PELMO_REQUIRE_MSX is set. Runs of pelmo go through
# PELMO_WRAPPER. With PELMO_ROM_BY_SREC_CAT set, srec_cat makes each ROM instead of
# pelmo, by the layout pelmo follows: the examples and their runs are proven apart from
# pelmo, and the ROMs can be compared with pelmo's byte for byte.
set -uo pipefail
what=$1 pelmo=$2 run_on_msx=$3 examples=$4/rom
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

skip() {
  echo "$1"
  [ -n "${PELMO_REQUIRE_MSX:-}" ] && exit 1
  echo "skipped: the ROM runs need the Debian packages openmsx, cbios, pasmo and sdcc"
  exit 77
}
need() {
  command -v "$1" >/dev/null || skip "$1 not found: install the Debian package $2"
}
[ -n "${PELMO_ROM_BY_SREC_CAT:-}" ] && need srec_cat srecord

failures=0
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"

# built NAME COMMAND...: a step of the ROM's build, which must succeed: the steps after
# it have nothing to run without it.
built() {
  local name=$1
  shift
  if "$@" >"$work/err" 2>&1; then
    echo "ok $name"
    return 0
  fi
  echo "FAILED: $name"
  cat "$work/err"
  exit 1
}

# size FILE BYTES: the ROM must be BYTES long.
size() {
  local got
  got=$(wc -c <"$1")
  if [ "$got" -eq "$2" ]; then
    echo "ok ${1##*/} is $2 bytes"
  else
    echo "FAILED: ${1##*/} is $got bytes, not $2"
    failures=$((failures + 1))
  fi
}

# plain_rom IN OUT START BYTES [OPTION...]: pelmo --format rom [OPTION...] IN OUT, or
# srec_cat's ROM of BYTES from START.
plain_rom() {
  local in=$1 out=$2 start=$3 bytes=$4
  shift 4
  if [ -n "${PELMO_ROM_BY_SREC_CAT:-}" ]; then
    built "srec_cat makes ${out##*/}" srec_cat "$in" -intel -fill 0xFF "$start" \
      $((start + bytes)) -offset -"$start" -o "$out" -binary
  else
    # shellcheck disable=SC2086 # the wrapper is a command and its options
    built "pelmo --format rom $* ${in##*/} ${out##*/}" \
      ${PELMO_WRAPPER:-} "$pelmo" --format rom "$@" "$in" "$out"
  fi
  size "$out" "$bytes"
}

# mega_rom MAPPER IN OUT BANK OFFSET BYTES [OPTION...]: pelmo --mapper MAPPER
# [OPTION...] IN OUT, or srec_cat's ROM of BYTES: the records below 10000h are its first
# 32 KiB, and those of BANK (at BANK x 10000h + 8000h to BFFFh) go to OFFSET on.
mega_rom() {
  local mapper=$1 in=$2 out=$3 bank=$4 offset=$5 bytes=$6
  shift 6
  local at=$((bank << 16 | 0x8000))
  if [ -n "${PELMO_ROM_BY_SREC_CAT:-}" ]; then
    built "srec_cat makes ${out##*/}" srec_cat '(' "$in" -intel -crop 0x4000 0xC000 \
      -offset -0x4000 "$in" -intel -crop "$at" $((at + 0x4000)) \
      -offset $((offset - at)) ')' -fill 0xFF 0 "$bytes" -o "$out" -binary
  else
    # shellcheck disable=SC2086 # the wrapper is a command and its options
    built "pelmo --mapper $mapper $* ${in##*/} ${out##*/}" \
      ${PELMO_WRAPPER:-} "$pelmo" --mapper "$mapper" "$@" "$in" "$out"
  fi
  size "$out" "$bytes"
}

# link NAME BANK AREA SOURCE...: sdasz80 assembles each source, and sdldz80 links them
# into $work/NAME.ihx with AREA at BANK x 10000h + 8000h; the .ihx must hold an 04 record
# of BANK, the banked form pelmo reads.
link() {
  local name=$1 bank=$2 area=$3
  shift 3
  local rels=() source
  for source in "$@"; do
    built "sdasz80 assembles ${source##*/}" \
      sdasz80 -o "$work/$(basename "$source" .s).rel" "$source"
    rels+=("$work/$(basename "$source" .s).rel")
  done
  built "sdldz80 links $name" sdldz80 -n -i "$work/$name.ihx" \
    -b "$area=$(printf '0x%X8000' "$bank")" "${rels[@]}"
  grep -q "^:02000004$(printf '%04X' "$bank")" "$work/$name.ihx" ||
    { echo "FAILED: $name.ihx holds no 04 record of $bank"; failures=$((failures + 1)); }
}

# run [--romtype TYPE] FILE TEXT NAME: the emulated run of FILE must show TEXT.
run() {
  local romtype=()
  [ "$1" = --romtype ] && romtype=("$1" "$2") && shift 2
  "$run_on_msx" "${romtype[@]}" "$1" "$2" >"$work/screen" 2>"$work/err"
  local status=$?
  if [ "$status" -eq 2 ] && grep -q 'install the Debian package' "$work/err"; then
    skip "$(cat "$work/err")"
  fi
  expect 0 "" "$3" "$status"
}

# fails [--romtype TYPE] FILE TEXT MESSAGE NAME: the emulated run of FILE must fail,
# with MESSAGE.
fails() {
  local romtype=()
  [ "$1" = --romtype ] && romtype=("$1" "$2") && shift 2
  "$run_on_msx" "${romtype[@]}" "$1" "$2" >"$work/screen" 2>"$work/err"
  expect 1 "$3" "$4" $?
}

# patch FILE OFFSET BYTES...: writes the bytes (hexadecimal) over FILE from OFFSET on.
patch() {
  local file=$1 offset=$2
  shift 2
  # shellcheck disable=SC2059 # the format is the bytes, as \xHH escapes
  printf "$(printf '\\x%s' "$@")" |
    dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

case $what in
hello)
  need pasmo pasmo
  greeting='Hello from a pelmo ROM at 4000!'
  built "pasmo assembles hello_rom.asm" pasmo --hex "$examples/hello_rom.asm" "$work/hello.hex"
  plain_rom "$work/hello.hex" "$work/hello.rom" 0x4000 16384 --rom-size 16
  run "$work/hello.rom" "$greeting" "the 16 KiB ROM at 4000h prints its greeting"
  # INIT, the header's word at offset 2.
  cp "$work/hello.rom" "$work/init_ffff.rom"
  patch "$work/init_ffff.rom" 2 ff ff
  fails "$work/init_ffff.rom" "$greeting" "no row of the screen reads" \
    "the ROM with INIT at FFFF does not print its greeting"
  { cat "$work/hello.rom" && printf '\377'; } >"$work/long.rom"
  fails "$work/long.rom" "$greeting" "openMSX warns about the ROM's size" \
    "a ROM one byte longer than 16 KiB fails the run"
  ;;
hello_8000)
  need pasmo pasmo
  built "pasmo assembles hello_rom.asm at 8000h" \
    pasmo --equ ORIGIN=8000h --hex "$examples/hello_rom.asm" "$work/hello_8000.hex"
  plain_rom "$work/hello_8000.hex" "$work/hello_8000.rom" 0x8000 8192
  run "$work/hello_8000.rom" 'Hello from a pelmo ROM at 8000!' \
    "the 8 KiB ROM at 8000h prints its greeting"
  ;;
sdcc)
  need sdcc sdcc
  need sdasz80 sdcc
  line='SDCC ROM: 32 KiB, page 2 at 8000h'
  sdcc --version | head -n 1
  # The start-up code first, for its header at 4000h; page2.c's code and constants in
  # their own area, linked at 8000h.
  built "sdasz80 assembles crt0.s" sdasz80 -o "$work/crt0.rel" "$examples/sdcc/crt0.s"
  built "sdcc compiles main.c" sdcc -mz80 -c -o "$work/main.rel" "$examples/sdcc/main.c"
  built "sdcc compiles page2.c" sdcc -mz80 -c --codeseg PAGE2 --constseg PAGE2 \
    -o "$work/page2.rel" "$examples/sdcc/page2.c"
  built "sdcc links the ROM" sdcc -mz80 --no-std-crt0 --code-loc 0x4010 --data-loc 0xC000 \
    -Wl-b_PAGE2=0x8000 -o "$work/rom.ihx" "$work/crt0.rel" "$work/main.rel" "$work/page2.rel"
  plain_rom "$work/rom.ihx" "$work/sdcc.rom" 0x4000 32768
  run "$work/sdcc.rom" "$line" "the 32 KiB SDCC ROM prints its line from page 2"
  # INIT's first instruction is the call that selects page 2's slot.
  init=$(awk '$2 == "init" { print $1 }' "$work/rom.map")
  cp "$work/sdcc.rom" "$work/page_2_unselected.rom"
  patch "$work/page_2_unselected.rom" $((16#$init - 0x4000)) 00 00 00
  fails "$work/page_2_unselected.rom" "$line" "no row of the screen reads" \
    "the SDCC ROM that leaves page 2 unselected does not print its line"
  ;;
ascii8 | ascii16 | konami | konami-scc)
  need sdasz80 sdcc
  need sdldz80 sdcc
  # mapper: source, segment, segment size, ROM size, openMSX's type, a type that
  # does not show the segment, the segment's line.
  while IFS='|' read -r mapper source segment segment_bytes bytes romtype wrong line; do
    [ "$mapper" = "$what" ] && break
  done <<'EOF'
ascii8|ascii8|4|8192|65536|ASCII8|ASCII16|ASCII8: segment 4 at 8000h
ascii16|ascii16|3|16384|65536|ASCII16|ASCII8|ASCII16: segment 3 at 8000h
konami|konami|7|8192|65536|Konami|KonamiSCC|Konami: segment 7 at 8000h
konami-scc|konami_scc|8|8192|131072|KonamiSCC|ASCII16|Konami SCC: segment 8 at 8000h
EOF
  link "$source" "$segment" "_SEG$segment" "$examples/megarom/segment0.s" \
    "$examples/megarom/$source.s"
  mega_rom "$mapper" "$work/$source.ihx" "$work/$source.rom" "$segment" \
    $((segment * segment_bytes)) "$bytes"
  run --romtype "$romtype" "$work/$source.rom" "$line" \
    "the $mapper MegaROM prints the line of segment $segment"
  fails --romtype "$wrong" "$work/$source.rom" "$line" "no row of the screen reads" \
    "the $mapper MegaROM booted as $wrong does not print the line"
  ;;
konami-scc-16k | ascii8-bank-unit-16)
  need sdasz80 sdcc
  need sdldz80 sdcc
  # case: mapper, source, bank, its ROM offset, pelmo's options, openMSX's type, a type
  # that does not show the bank, the line of its upper half.
  while IFS='|' read -r case mapper source bank offset options romtype wrong line; do
    [ "$case" = "$what" ] && break
  done <<'EOF'
konami-scc-16k|konami-scc|konami_scc_16k|6|0xC000||KonamiSCC|ASCII16|Konami SCC: bank 6, upper half
ascii8-bank-unit-16|ascii8|ascii8_16k|3|0xC000|--bank-unit 16|ASCII8|ASCII16|ASCII8: bank 3, upper half
EOF
  link "$source" "$bank" "_BANK$bank" "$examples/megarom/bank0_16k.s" \
    "$examples/megarom/$source.s"
  # shellcheck disable=SC2086 # the options are words
  mega_rom "$mapper" "$work/$source.ihx" "$work/$source.rom" "$bank" "$offset" 65536 $options
  run --romtype "$romtype" "$work/$source.rom" "$line" \
    "the $mapper MegaROM prints the line of bank $bank's upper half"
  fails --romtype "$wrong" "$work/$source.rom" "$line" "no row of the screen reads" \
    "the $mapper MegaROM booted as $wrong does not print the line"
  if [ -n "$options" ] && [ -z "${PELMO_ROM_BY_SREC_CAT:-}" ]; then
    # shellcheck disable=SC2086 # the wrapper is a command and its options
    built "pelmo --mapper $mapper without $options" ${PELMO_WRAPPER:-} "$pelmo" \
      --mapper "$mapper" "$work/$source.ihx" "$work/unit_8.rom"
    fails --romtype "$romtype" "$work/unit_8.rom" "$line" "no row of the screen reads" \
      "the $mapper MegaROM made without $options does not print the line"
  fi
  ;;
*-at-its-limit)
  need sdasz80 sdcc
  need sdldz80 sdcc
  # mapper: the address that selects the segment at 8000h, its last segment, the
  # segment size, openMSX's type.
  while IFS='|' read -r mapper select last segment_bytes romtype; do
    [ "$mapper-at-its-limit" = "$what" ] && break
  done <<'EOF'
ascii8|0x7000|255|8192|ASCII8
ascii16|0x7000|255|16384|ASCII16
konami|0x8000|31|8192|Konami
konami-scc|0x9000|63|8192|KonamiSCC
EOF
  bytes=$(((last + 1) * segment_bytes))
  printf '%s\n' "        .module last_segment" "        select_8000 == $select" \
    "        segment == $last" "        .area   _SEG" \
    "        .ascii  \"$mapper: segment $last at 8000h\"" "        .db     0" \
    >"$work/segment_$last.s"
  link "segment_$last" "$last" _SEG "$examples/megarom/segment0.s" "$work/segment_$last.s"
  mega_rom "$mapper" "$work/segment_$last.ihx" "$work/$mapper.rom" "$last" \
    $((last * segment_bytes)) "$bytes"
  run --romtype "$romtype" "$work/$mapper.rom" "$mapper: segment $last at 8000h" \
    "the $mapper MegaROM of $bytes bytes boots without a warning and prints segment $last's line"
  if [ -z "${PELMO_ROM_BY_SREC_CAT:-}" ]; then
    # The same records a segment further: sdldz80 keeps 24 bits of an address, so the
    # 04 record is written anew, with its checksum.
    past=$((last + 1))
    sed "s/^:02000004$(printf '%04X' "$last")..\r\?$/$(printf ':02000004%04X%02X' "$past" \
      $(((-(6 + (past >> 8) + (past & 0xFF))) & 0xFF)))/" "$work/segment_$last.ihx" \
      >"$work/segment_$past.ihx"
    # shellcheck disable=SC2086 # the wrapper is a command and its options
    ${PELMO_WRAPPER:-} "$pelmo" --mapper "$mapper" "$work/segment_$past.ihx" \
      "$work/past.rom" >/dev/null 2>"$work/err"
    expect 1 "past the $past segments" "pelmo refuses segment $past of $mapper" $?
  fi
  ;;
*)
  echo "usage: run_rom_on_msx.sh hello|hello_8000|sdcc|ascii8|ascii16|konami|konami-scc|konami-scc-16k|ascii8-bank-unit-16|MAPPER-at-its-limit PELMO RUN_ON_MSX EXAMPLES_FOLDER"
  exit 1
  ;;
esac
[ "$failures" -eq 0 ]
