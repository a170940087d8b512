#!/usr/bin/env bash
# Runs the end-to-end cases through the native program and the Windows program under
# wine, and checks that both give the same exit status, the same output bytes and the
# same messages and answers (--help, --version), the Windows ones ending in CR LF.
# Usage: compare_under_wine.sh NATIVE_PELMO WINDOWS_PELMO_EXE
set -euo pipefail
native=$(realpath "$1")
windows=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEDEBUG=-all
# Wine turns the UTF-8 names of this side into Windows' UTF-16 ones; its ANSI code page
# is then 1252, which holds the accented names below but not the Japanese or emoji ones.
export LC_ALL=C.UTF-8
export WINEPREFIX=${WINEPREFIX:-$(mktemp -d)/wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wineboot -i >/dev/null 2>&1 || true

failures=0
cases=0

# Runs one case in two fresh folders set up by the given command; arguments are
# relative names, so the messages that name them are the same on both systems.
compare() {
  local name=$1 setup=$2
  shift 2
  cases=$((cases + 1))
  for side in native windows; do
    rm -rf "$work/$side" && mkdir -p "$work/$side"
    (cd "$work/$side" && eval "$setup")
  done
  local native_status=0 windows_status=0
  (cd "$work/native" && "$native" "$@" >stdout 2>stderr) || native_status=$?
  (cd "$work/windows" && wine "$windows" "$@" >stdout 2>stderr) || windows_status=$?
  local problem=""
  [ "$native_status" = "$windows_status" ] || problem="status $native_status vs $windows_status"
  sed 's/$/\r/' "$work/native/stderr" | cmp -s - "$work/windows/stderr" ||
    problem="$problem; messages differ"
  sed 's/$/\r/' "$work/native/stdout" | cmp -s - "$work/windows/stdout" ||
    problem="$problem; standard output differs"
  for file in $(cd "$work/native" && ls | grep -v -x -e stdout -e stderr); do
    cmp -s "$work/native/$file" "$work/windows/$file" || problem="$problem; $file differs"
  done
  if [ -n "$problem" ]; then
    echo "FAILED $name: $problem"
    failures=$((failures + 1))
  else
    echo "ok $name (status $native_status)"
  fi
}

for fixture in "$root"/fixtures/* "$root"/examples/hello.hex; do
  compare "$(basename "$fixture")" "cp '$fixture' in.hex" in.hex out.bin
  compare "$(basename "$fixture")_placed" "cp '$fixture' in.hex" --place in.hex out.bin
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
compare lines_ending_in_cr_alone "printf ':0200000041427B\r:00000001FF\r' > in.hex" \
  in.hex out.bin

# The options, before, between and after the names.
sdcc="cp '$root/fixtures/sdcc_link_order.ihx' in.hex"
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

# The image on standard output, into a file and into a pipe: its bytes the same on both
# systems (not text, so compared as they are), --verbose's line on standard error.
compare_image_on_standard_output() {
  local name=$1 setup=$2 into=$3
  shift 3
  cases=$((cases + 1))
  for side in native windows; do
    rm -rf "$work/$side" && mkdir -p "$work/$side"
    (cd "$work/$side" && eval "$setup")
  done
  local native_status=0 windows_status=0
  if [ "$into" = pipe ]; then
    (cd "$work/native" && { "$native" "$@" 2>stderr || echo $? >status; } | cat >stdout)
    (cd "$work/windows" && { wine "$windows" "$@" 2>stderr || echo $? >status; } | cat >stdout)
  else
    (cd "$work/native" && "$native" "$@" >stdout 2>stderr) || native_status=$?
    (cd "$work/windows" && wine "$windows" "$@" >stdout 2>stderr) || windows_status=$?
  fi
  [ -f "$work/native/status" ] && native_status=$(cat "$work/native/status")
  [ -f "$work/windows/status" ] && windows_status=$(cat "$work/windows/status")
  local problem=""
  [ "$native_status" = "$windows_status" ] || problem="status $native_status vs $windows_status"
  sed 's/$/\r/' "$work/native/stderr" | cmp -s - "$work/windows/stderr" ||
    problem="$problem; messages differ"
  cmp -s "$work/native/stdout" "$work/windows/stdout" || problem="$problem; the image differs"
  if [ -n "$problem" ]; then
    echo "FAILED $name: $problem"
    failures=$((failures + 1))
  else
    echo "ok $name (status $native_status)"
  fi
}

hello_in="cp '$root/examples/hello.hex' in.hex"
for into in file pipe; do
  compare_image_on_standard_output "verbose_load_image_into_a_$into" "$hello_in" $into -v in.hex -
  compare_image_on_standard_output "verbose_placed_into_a_$into" "$hello_in" $into -pv in.hex -
  compare_image_on_standard_output "verbose_tape_into_a_$into" "$hello_in" $into \
    -v -f cas --name HELLO in.hex -
  compare_image_on_standard_output "verbose_wav_into_a_$into" "$hello_in" $into \
    -v -f wav --name HELLO in.hex -
done
compare check "$hello_in" --check in.hex out.bin
compare check_refused "printf ':0100000041BF\n:00000001FF\n' > in.hex" -c in.hex out.bin
compare force_replaces_a_c_source "$hello_in && echo 'int x;' > prog.c" --force in.hex prog.c
compare c_source_refused "$hello_in && echo 'int x;' > prog.c" in.hex prog.c
compare failed_run_over_a_good_image \
  "cp '$root/examples/hello.bin' out.bin && printf ':0100000041BE\n:0100100042AD\n' > in.hex" \
  in.hex out.bin

# File names of other scripts, inside code page 1252 (accented) and outside it
# (Japanese, and an emoji, which UTF-16 writes as a surrogate pair).
hello="cp '$root/examples/hello.hex'"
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

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
