# The check both emulated-run scripts make of each step, sourced by them; they set work
# (their scratch folder) and failures (0) first.
# expect STATUS TEXT NAME GOT [FILE]: GOT must be STATUS, and FILE (the step's messages,
# $work/err unless given) must hold TEXT, unless TEXT is empty.
expect() {
  local want=$1 text=$2 name=$3 got=$4 file=${5:-$work/err}
  if [ "$got" -eq "$want" ] && { [ -z "$text" ] || grep -qF -- "$text" "$file"; }; then
    echo "ok $name (status $got)"
  else
    echo "FAILED $name: status $got, expected $want with a message holding: $text"
    cat "$file"
    failures=$((failures + 1))
  fi
}
