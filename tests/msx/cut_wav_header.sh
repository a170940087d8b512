#!/usr/bin/env bash
# Writes a copy of a tape WAV (8-bit mono PCM, the data chunk right after the 44-byte
# header) with the header before one of its blocks cut to fewer cycles, for the runs
# that hold the tape loader to the header the MSX BIOS needs. A header is found as the
# run of equal half-cycles after a silence: the first silence is before the file header
# block's header, the second before the data block's.
# Usage: cut_wav_header.sh IN OUT file|data CYCLES
# Prints the header's cycles before and after; exits 1 when IN has no such header or
# it is not longer than CYCLES.
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: cut_wav_header.sh IN OUT file|data CYCLES" >&2
  exit 1
fi
in=$1 out=$2 block=$3 cycles=$4
case $block in
file) silence=1 name="file header block" ;;
data) silence=2 name="data block" ;;
*)
  echo "cut_wav_header.sh: the block is file or data, not $block" >&2
  exit 1
  ;;
esac
# bytes OFFSET: the four bytes of IN there, as text.
bytes() { dd if="$in" bs=1 skip="$1" count=4 status=none; }
if [ "$(bytes 0)" != RIFF ] || [ "$(bytes 8)" != WAVE ] || [ "$(bytes 36)" != data ]; then
  echo "cut_wav_header.sh: $in is no WAV whose data chunk follows its 44-byte header" >&2
  exit 1
fi

# The samples as runs of one value: the silence is 128 throughout, a header alternates
# between two values in runs of one length, and its block's start bit is a longer run.
# Out: the header's first sample and the one after it (from the data chunk's start),
# the length of its runs, its whole cycles.
found=$(od -An -v -tu1 -w1 -j 44 "$in" | uniq -c | awk -v wanted="$silence" '
  state == 0 && $2 == 128 && $1 >= 1000 && ++silences == wanted { state = 1 }
  state == 2 && $1 != half { print start, offset, half, int(runs / 2); exit }
  state == 2 { ++runs }
  state == 1 && $2 != 128 { state = 2; start = offset; half = $1; runs = 1 }
  { offset += $1 }')
read -r start end half found_cycles <<<"$found"
if [ -z "${found_cycles:-}" ] || [ "$found_cycles" -le "$cycles" ]; then
  echo "cut_wav_header.sh: no header of the $name longer than $cycles cycles in $in (found: ${found:-none})" >&2
  exit 1
fi

# u32 OFFSET VALUE: writes VALUE over OUT at OFFSET, little-endian.
u32() {
  # shellcheck disable=SC2059 # the format is the bytes, as \xHH escapes
  printf "$(printf '\\x%02x' $(($2 & 255)) $(($2 >> 8 & 255)) $(($2 >> 16 & 255)) $(($2 >> 24)))" |
    dd of="$out" bs=1 seek="$1" conv=notrunc status=none
}

keep=$((44 + start + cycles * 2 * half))
{ head -c "$keep" "$in" && tail -c +$((44 + end + 1)) "$in"; } >"$out" || exit 1
size=$(wc -c <"$out")
u32 4 $((size - 8)) && u32 40 $((size - 44)) || exit 1
echo "the $name's header: $found_cycles cycles, cut to $cycles"
