#!/usr/bin/env bash
# Runs the end-to-end cases through the native program and the Windows program under
# wine, and checks that both give the same exit status, the same output bytes and the
# same messages, the Windows ones ending in CR LF.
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
  [ -s "$work/windows/stdout" ] && problem="$problem; output on stdout"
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
compare lone_end_record "printf ':00000001FF\r\n' > in.hex" in.hex out.bin
compare lines_ending_in_cr_alone "printf ':0200000041427B\r:00000001FF\r' > in.hex" \
  in.hex out.bin

# File names of other scripts, inside code page 1252 (accented) and outside it
# (Japanese, and an emoji, which UTF-16 writes as a surrogate pair).
hello="cp '$root/examples/hello.hex'"
for name in 'café_señor' 'プログラム' '🎮ゲーム'; do
  compare "name_${name}_converts" "$hello '$name.hex'" "$name.hex" "$name.bin"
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
