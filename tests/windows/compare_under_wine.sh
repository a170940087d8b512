#!/usr/bin/env bash
# Runs the end-to-end cases through the native program and the Windows program under
# wine, and checks that both give the same exit status, the same output bytes (an image
# written to "-" too, into a file and through a pipe) and the same messages and answers
# (--help, --version), the Windows ones ending in CR LF.
# Usage: compare_under_wine.sh NATIVE_PELMO WINDOWS_PELMO_EXE
set -euo pipefail
native=$(realpath "$1")
windows=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEDEBUG=-all
# Wine turns the UTF-8 names of this side into Windows' UTF-16 ones; its ANSI code page
# is then 1252, which holds the accented names below but not the Japanese or emoji ones.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
# Wine's prefix, unless one is given, and its server's folder, which it makes in TMPDIR,
# are in the work folder; the server is stopped before the folder goes.
export WINEPREFIX=${WINEPREFIX:-$work/wine}
export TMPDIR=$work
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wineboot -i >/dev/null 2>&1 || true

failures=0
cases=0

# Says how two files differ (their sizes and the first difference), or fails when they
# are the same.
difference() {
  cmp -s "$1" "$2" && return 1
  echo "$(wc -c <"$1") vs $(wc -c <"$2") bytes, $(cmp "$1" "$2" 2>&1 |
    sed 's/^cmp: //; s/,* *\(in \)*line [0-9]*$//')"
}

# Says which lines of a native text and a Windows one differ, the Windows lines ending in
# CR LF, or fails when the texts are the same.
lines_differing() {
  sed 's/$/\r/' "$1" | cmp -s - "$2" && return 1
  diff <(sed 's/$/\r/' "$1") "$2" | grep '^[<>]' | head -n 4 | tr -d '\r' |
    sed 's/^</native:/; s/^>/windows:/' | paste -sd '|' | sed 's/|/ | /g' || true
}

# Lists the files that a case's folder holds, in its folders too, but the streams.
files_in() {
  (cd "$1" && find . ! -type d ! -path ./stdout ! -path ./stderr | sed 's|^\./||' | sort)
}

# Runs a program in the current folder, its messages into stderr and its standard output
# into stdout: straight into that file, or through a pipe when the mode is "pipe". The
# status is the program's.
run() {
  local mode=$1
  shift
  if [ "$mode" = pipe ]; then
    "$@" 2>stderr | cat >stdout
    return "${PIPESTATUS[0]}"
  fi
  "$@" >stdout 2>stderr
}

# Runs one case in two fresh folders set up by the given command; arguments are
# relative names, so the messages that name them are the same on both systems. In the
# mode "text" standard output is a file that holds text, the Windows lines ending in
# CR LF; in the modes "file" and "pipe" it holds an image written to "-", the same byte
# for byte.
compare_as() {
  local problem
  problem=$(compare_once "$@") ||
    # Wine now and then loses what a program wrote to a file while its standard output
    # was a pipe (seen once in many runs on a loaded machine): a case is failed only when
    # its second run differs too.
    problem=$(compare_once "$@") || true
  cases=$((cases + 1))
  if [ -n "$problem" ]; then
    echo "FAILED $2: ${problem#; }"
    failures=$((failures + 1))
  else
    echo "ok $2"
  fi
}

# Runs the case once, and prints what differs, failing when anything does.
compare_once() {
  local mode=$1 name=$2 setup=$3
  shift 3
  for side in native windows; do
    rm -rf "$work/$side" && mkdir -p "$work/$side"
    (cd "$work/$side" && eval "$setup") >&2
  done
  local native_status=0 windows_status=0
  (cd "$work/native" && run "$mode" "$native" "$@") || native_status=$?
  (cd "$work/windows" && run "$mode" wine "$windows" "$@") || windows_status=$?
  local problem="" differs
  [ "$native_status" = "$windows_status" ] || problem="status $native_status vs $windows_status"
  differs=$(lines_differing "$work/native/stderr" "$work/windows/stderr") &&
    problem="$problem; messages differ ($differs)"
  if [ "$mode" = text ]; then
    differs=$(lines_differing "$work/native/stdout" "$work/windows/stdout") &&
      problem="$problem; standard output differs ($differs)"
  elif differs=$(cd "$work" && difference native/stdout windows/stdout); then
    problem="$problem; standard output differs ($differs)"
  fi
  local native_files windows_files
  native_files=$(files_in "$work/native")
  windows_files=$(files_in "$work/windows")
  if [ "$native_files" != "$windows_files" ]; then
    problem="$problem; files differ (native: ${native_files//$'\n'/ }"
    problem="$problem | windows: ${windows_files//$'\n'/ })"
  fi
  for file in $native_files; do
    cmp -s "$work/native/$file" "$work/windows/$file" || problem="$problem; $file differs"
  done
  [ -z "$problem" ] || { echo "$problem"; return 1; }
}

compare() { compare_as text "$@"; }

# The same case with "-" as the output, its standard output first a file, then a pipe.
compare_to_standard_output() {
  local name=$1
  shift
  compare_as file "${name}_into_a_file" "$@"
  compare_as pipe "${name}_into_a_pipe" "$@"
}

for fixture in "$root"/fixtures/* "$root"/examples/hello.hex; do
  compare "$(basename "$fixture")" "cp '$fixture' in.hex" in.hex out.bin
  compare "$(basename "$fixture")_placed" "cp '$fixture' in.hex" --place in.hex out.bin
  compare "$(basename "$fixture")_checked" "cp '$fixture' in.hex" --check in.hex out.bin
  compare "$(basename "$fixture")_cas" "cp '$fixture' in.hex" -f cas in.hex out.cas
done
compare usage_without_arguments ":"
compare usage_with_one_argument "cp '$root/examples/hello.hex' in.hex" in.hex
compare arguments_after_the_second_ignored "cp '$root/examples/hello.hex' in.hex" \
  in.hex out.bin third
compare missing_input ":" missing.hex out.bin
compare output_folder_missing "cp '$root/examples/hello.hex' in.hex" in.hex nowhere/out.bin
compare output_is_the_input "cp '$root/examples/hello.hex' in.hex" in.hex in.hex
compare output_is_a_hard_link_to_the_input \
  "cp '$root/examples/hello.hex' in.hex && ln in.hex link.hex" in.hex link.hex
compare output_is_a_symbolic_link_to_the_input \
  "cp '$root/examples/hello.hex' in.hex && ln -s in.hex link.hex" in.hex link.hex
compare empty_input ": > in.hex" in.hex out.bin
compare empty_input_placed ": > in.hex" -p in.hex out.bin
compare lone_end_record "printf ':00000001FF\r\n' > in.hex" in.hex out.bin
compare cut_before_its_end_record "head -n 3 '$root/examples/hello.hex' > in.hex" in.hex out.bin
compare cut_before_its_end_record_unchecked "head -n 3 '$root/examples/hello.hex' > in.hex" \
  --no-check in.hex out.bin
compare lines_ending_in_cr_alone "printf ':0200000041427B\r:00000001FF\r' > in.hex" \
  in.hex out.bin

# The options, before, between and after the names.
sdcc="cp '$root/fixtures/sdcc_link_order.ihx' in.hex"
hello="cp '$root/examples/hello.hex'"
compare help ":" --help
compare help_short_with_names "$sdcc" in.hex -h out.bin
compare version ":" --version
compare place_between_the_names "$sdcc" in.hex -p out.bin
compare place_after_the_names_with_exec "$sdcc" in.hex out.bin --place --exec 0xc07f
compare exec_joined "$sdcc" -px7 in.hex out.bin
compare exec_joined_long "$sdcc" --exec=BEEF in.hex out.bin
compare exec_without_place "cp '$root/examples/hello.hex' in.hex" in.hex out.bin -x C001
compare exec_of_five_digits "$sdcc" -x 12345 in.hex out.bin
compare exec_without_its_value "$sdcc" in.hex out.bin --exec
compare unknown_long_option "$sdcc" in.hex out.bin --bogus=1
compare unknown_short_option "$sdcc" -pz in.hex out.bin
compare place_given_a_value "$sdcc" --place=1 in.hex out.bin
compare name_after_the_end_of_the_options "$sdcc; cp in.hex ./-p.hex" -p -- -p.hex out.bin
compare one_name_after_the_options "$sdcc" --place in.hex
compare placed_output_existing_and_refused \
  "printf ':0100000041BE\n:0100000042BD\n' > in.hex && echo earlier > out.bin" -p in.hex out.bin
compare placed_beyond_ffff "printf ':020000040001F9\n:0100000041BE\n' > in.hex" -p in.hex out.bin
compare verbose "cp '$root/examples/hello.hex' in.hex" --verbose in.hex out.bin
compare verbose_placed "$sdcc" -pv in.hex out.bin
compare placed_written_twice_names_the_first_line \
  "printf ':0100000041BE\r\n:0100010042BD\r\n:0100000043BC\r\n' > in.hex" -p in.hex out.bin
compare rest_of_a_long_line_is_in_its_line \
  "printf ':0100000041BE\n:0100010042BD%01100d\n:00000001FF\n' 7 > in.hex" in.hex out.bin

# Checksums, a record type Intel HEX does not have, data beyond FFFF, the byte order
# mark, the format from the output's name, BASIC's notation for --exec and the tape
# name's refusals.
compare checksum_error "printf ':0100000041BF\r\n:00000001FF\r\n' > in.hex" in.hex out.bin
compare no_check "printf ':0100000041BF\r\n:00000001FF\r\n' > in.hex" -n in.hex out.bin
compare record_type_06 "printf ':0100000641B8\n' > in.hex" in.hex out.bin
compare beyond_ffff "printf ':020000021000EC\n:0100000041BE\n' > in.hex" in.hex out.bin
compare byte_order_mark "printf '\357\273\277:0100000041BE\r\n:00000001FF\r\n' > in.hex" in.hex out.bin
compare cas_from_the_name "cp '$root/examples/hello.hex' in.hex" in.hex Hello.CAS
compare wav_from_the_name_at_2400 "cp '$root/examples/hello.hex' in.hex" --baud 2400 in.hex hello.wav
compare format_against_the_name "cp '$root/examples/hello.hex' in.hex" -f wav in.hex hello.cas
compare exec_in_basic "cp '$root/examples/hello.hex' in.hex" -x '&HC010' in.hex out.bin
compare tape_name_with_a_quote "cp '$root/examples/hello.hex' in.hex" --name 'a"b' in.hex out.cas
compare tape_name_of_spaces "cp '$root/examples/hello.hex' in.hex" --name '  ' in.hex out.cas

# Each format, by a name for the cases and its options; the tapes are named, as "-" gives
# them no name.
formats=(
  "load_image:"
  "placed:--place"
  "cas:-f cas --name HELLO"
  "wav:--format=wav --name HELLO"
  "wav_2400:-f wav --baud 2400 --name HELLO"
)

# "-" as the output, with and without -v, whose line goes to standard error and never
# into the image.
for format in "${formats[@]}"; do
  read -ra options <<<"${format#*:}"
  compare_to_standard_output "${format%%:*}_to_standard_output" "$hello in.hex" \
    "${options[@]}" in.hex -
  compare_to_standard_output "${format%%:*}_verbose_to_standard_output" "$hello in.hex" \
    -v "${options[@]}" in.hex -
done
compare_to_standard_output tape_to_standard_output_without_a_name "$hello in.hex" \
  -f cas in.hex -

# --check in every format: a good input; a record whose checksum is wrong, accepted
# without --check; a wrong one after a good record, which the default mode has already
# written, also to "-".
wrong_sum="printf ':02C0000041410000\r\n:00000001FF\r\n' > in.hex"
later_wrong_sum="printf ':01C0000041FE\r\n:01C0010042FF\r\n:00000001FF\r\n' > in.hex"
for format in "${formats[@]}"; do
  name=${format%%:*}
  read -ra options <<<"${format#*:}"
  compare "${name}_checked" "$hello in.hex" -c "${options[@]}" in.hex out
  compare "${name}_wrong_checksum_checked" "$wrong_sum" --check "${options[@]}" in.hex out
  compare "${name}_wrong_checksum_unchecked" "$wrong_sum" --no-check "${options[@]}" in.hex out
  compare "${name}_later_wrong_checksum_checked" "$later_wrong_sum" -c "${options[@]}" in.hex out
  compare_to_standard_output "${name}_later_wrong_checksum_checked" "$later_wrong_sum" \
    -c "${options[@]}" in.hex -
done

# Tapes: the name taken from the output's name, cut at its first '.' and to 6 characters,
# or refused; the block marker in the data, refused in a .cas only; the tape's options.
for output in game.cas abcdefghij.cas a.b.cas .cas été.cas; do
  compare "cas_named_after_$output" "$hello in.hex" -f cas in.hex "$output"
done
compare wav_named_after_the_output "$hello in.hex" --format wav in.hex game.wav
compare cas_named_after_the_output_in_a_folder "$hello in.hex && mkdir tapes" \
  -f cas in.hex tapes/game.cas
marker="printf ':08C000001FA6DEBACC137D740B\n:00000001FF\n' > in.hex"
compare cas_refused_for_the_marker "$marker" -f cas in.hex out.cas
compare cas_refused_for_the_marker_placed "$marker" -p -f cas in.hex out.cas
compare wav_of_the_marker "$marker" -f wav in.hex out.wav
compare tape_placed_exec_and_name "$sdcc" -p -x 8001 -fcas --name=GAME in.hex out.cas
compare tape_name_longer_than_6 "$hello in.hex" -f cas --name ABCDEFG in.hex out.cas
compare tape_name_empty "$hello in.hex" -f cas --name= in.hex out.cas
compare tape_name_outside_ascii "$hello in.hex" -f wav --name été in.hex out.wav
compare name_for_a_load_image "$hello in.hex" --name GAME in.hex out.bin
compare baud_for_a_cas "$hello in.hex" --baud=2400 -f cas in.hex out.cas
compare baud_neither_1200_nor_2400 "$hello in.hex" -f wav --baud 4800 in.hex out.wav
compare unknown_format "$hello in.hex" -f rom in.hex out.rom

# A disk, whose files' time SOURCE_DATE_EPOCH fixes (each side's input is copied at its
# own time), its name taken or refused; and an MSX-DOS program.
export SOURCE_DATE_EPOCH=1709208000
compare dsk_from_the_name "$hello in.hex" -v in.hex Hello.DSK
compare dsk_of_360_kib_named "$hello in.hex" --disk-size 360 --name game in.hex out.dsk
compare dsk_named_after_the_output_in_a_folder "$hello in.hex && mkdir disks" \
  -f dsk in.hex disks/game.dsk
compare dsk_named_after_a_device "$hello in.hex" in.hex con.dsk
compare dsk_name_outside_ascii "$hello in.hex" --name été in.hex out.dsk
compare_to_standard_output dsk_to_standard_output "$hello in.hex" -f dsk --name HELLO in.hex -
unset SOURCE_DATE_EPOCH
compare com_from_the_name "printf ':0201000041427A\n:00000001FF\n' > in.hex" -v in.hex GAME.COM
compare com_below_0100 "printf ':0201000041427A\n:0100FF005AA6\n:00000001FF\n' > in.hex" \
  in.hex game.com

# A failed run over a good image, and over an output that pelmo did not write, with and
# without --force: each side leaves the same in the output.
good_image="cp '$root/examples/hello.bin' out.bin"
compare gap_over_a_good_image "$sdcc && $good_image" in.hex out.bin
compare wrong_checksum_over_a_good_image "$later_wrong_sum && $good_image" -c in.hex out.bin
compare line_cut_short_over_a_good_image \
  "printf ':01C0000041FE\n:01C001' > in.hex && $good_image" in.hex out.bin
compare written_twice_over_a_good_image \
  "printf ':0100000041BE\n:0100000043BC\n' > in.hex && $good_image" -p in.hex out.bin
compare tape_marker_over_a_good_image "$marker && $good_image" -f cas in.hex out.bin
for force in "" --force; do
  compare "assembler_source_as_the_output${force:+_with_$force}" \
    "$hello in.hex && printf '\tld a,1\n' > out.asm" ${force:+"$force"} in.hex out.asm
done

# File names of other scripts, inside code page 1252 (accented) and outside it
# (Japanese, and an emoji, which UTF-16 writes as a surrogate pair).
for name in 'café_señor' 'プログラム' '🎮ゲーム'; do
  compare "name_${name}_converts" "$hello '$name.hex'" "$name.hex" "$name.bin"
  compare "name_${name}_converts_placed" "$hello '$name.hex'" -p "$name.hex" "$name.bin"
  compare "name_${name}_unknown_option" ":" "--$name" in.hex out.bin
  compare "name_${name}_missing_input" ":" "$name.hex" out.bin
  compare "name_${name}_output_folder_missing" "$hello in.hex" in.hex "$name/out.bin"
  compare "name_${name}_output_is_the_input" "$hello '$name.hex'" "$name.hex" "$name.hex"
  compare "name_${name}_output_is_a_hard_link_to_the_input" \
    "$hello '$name.hex' && ln '$name.hex' '${name}_link.hex'" "$name.hex" "${name}_link.hex"
  compare "name_${name}_output_is_a_symbolic_link_to_the_input" \
    "$hello '$name.hex' && ln -s '$name.hex' '${name}_link.hex'" "$name.hex" "${name}_link.hex"
done

# Windows alone: a shell's >> leaves no mark on a Windows handle (cmd's puts the offset at
# the file's end; wine's, from this shell, keeps it at 0 and appends each write), so a
# file on standard output that already holds bytes is refused before a byte is written,
# where POSIX systems refuse >> by its O_APPEND flag. Runs the script in a fresh folder,
# the Windows program and the arguments as "$@", and checks its status, its messages (the
# lines given, which the program ends in CR LF) and that "got" then holds what the setup
# left in "expected".
expect_on_windows() {
  local name=$1 setup=$2 script=$3 status=$4 message=$5
  shift 5
  cases=$((cases + 1))
  rm -rf "$work/windows" && mkdir -p "$work/windows"
  local actual=0 problem=""
  (cd "$work/windows" && eval "$setup")
  (cd "$work/windows" && bash -c "$script" bash wine "$windows" "$@" 2>stderr) || actual=$?
  [ "$actual" = "$status" ] || problem="status $actual, not $status"
  printf '%s\n' "$message" | sed '/^$/d; s/$/\r/' | cmp -s - "$work/windows/stderr" ||
    problem="$problem; messages: $(tr -d '\r' <"$work/windows/stderr" | paste -sd '|')"
  cmp -s "$work/windows/expected" "$work/windows/got" ||
    problem="$problem; got differs ($(cd "$work/windows" && difference expected got))"
  if [ -n "$problem" ]; then
    echo "FAILED $name: ${problem#; }"
    failures=$((failures + 1))
  else
    echo "ok $name (status $actual)"
  fi
}

holds_bytes() {
  printf "Can't open output file %s .\n%s: the output already holds %s, and the image would " \
    "$1" "$1" "$2"
  [ "$2" = "1 byte" ] && echo "follow it." || echo "follow them."
}
for format in "${formats[@]}"; do
  read -ra options <<<"${format#*:}"
  expect_on_windows "${format%%:*}_appended_to_a_file_that_holds_bytes" \
    "$hello in.hex && printf xy >got && cp got expected" '"$@" in.hex - >>got' 1 \
    "$(holds_bytes - "2 bytes")" "${options[@]}"
done
expect_on_windows appended_to_a_file_of_one_byte "$hello in.hex && printf x >got && cp got expected" \
  '"$@" in.hex - >>got' 1 "$(holds_bytes - "1 byte")"
expect_on_windows appended_to_dev_stdout "$hello in.hex && printf xy >got && cp got expected" \
  '"$@" in.hex /dev/stdout >>got' 1 "$(holds_bytes /dev/stdout "2 bytes")"
expect_on_windows after_bytes_a_script_wrote "$hello in.hex && printf XYZ >expected" \
  '{ printf XYZ; "$@" --place in.hex -; } >got' 1 "$(holds_bytes - "3 bytes")"
expect_on_windows appended_to_an_empty_file "$hello in.hex && : >got && '$native' in.hex expected" \
  '"$@" in.hex - >>got' 0 ""

# On a console the program writes through the wide-character API, not the code page.
# Wine gives it a console when its streams are a terminal, which script(1) provides.
# (Wine's terminal console shows a character beyond U+FFFF, such as an emoji, as two
# U+FFFD whoever writes it, so these names stay below.)
for name in 'café_señor' 'プログラム'; do
  cases=$((cases + 1))
  rm -rf "$work/console" && mkdir -p "$work/console"
  shown=$(cd "$work/console" &&
    script -qec "wine '$windows' '$name.hex' out.bin" /dev/null </dev/null | tr -d '\r') || true
  if grep -qF "Can't open input file $name.hex ." <<<"$shown"; then
    echo "ok console_shows_${name}"
  else
    echo "FAILED console_shows_${name}: $shown"
    failures=$((failures + 1))
  fi
done

# The new file beside the output, removed on a console's Ctrl-Break, Ctrl-C and closing,
# and on SIGBREAK, SIGINT and SIGTERM: wine sends no console event, so a program built
# with the Windows one gives each to the handlers in-process (see console_events_test.cpp).
# Each case leaves out.bin as it was, or the new image once that is in place, and nothing
# beside it.
events=$(dirname "$windows")/tests/windows/console_events_test.exe
for row in break:0:earlier close:0:earlier ctrl_c:0:earlier "in_place_break:0:new image" \
  SIGBREAK:3:earlier SIGINT:3:earlier SIGTERM:3:earlier; do
  IFS=: read -r event expected left <<<"$row"
  cases=$((cases + 1))
  rm -rf "$work/events" && mkdir -p "$work/events"
  printf earlier >"$work/events/out.bin"
  status=0
  (cd "$work/events" && wine "$events" "$event" 2>/dev/null) || status=$?
  held=$(files_in "$work/events" | paste -sd ' ')
  if [ "$status" = "$expected" ] && [ "$held" = out.bin ] &&
    [ "$(cat "$work/events/out.bin")" = "$left" ]; then
    echo "ok new_file_removed_on_${event} (status $status)"
  else
    echo "FAILED new_file_removed_on_${event}: status $status, folder holds ${held// /, }"
    failures=$((failures + 1))
  fi
done

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
