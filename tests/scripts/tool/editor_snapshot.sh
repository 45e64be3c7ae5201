#!/usr/bin/env bash
# zr4 snapshot editor: the window at the host's sizes, and clean refusals of bad input.
set -u
build="$1"
zr4="$build/zr4"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d %d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

for case in "1 1120 760" "0.7 784 532" "1.5 1680 1140"; do
    set -- $case
    out="$tmp/face-$1.png"
    if "$zr4" snapshot editor "$out" --scale "$1" --program 3 --levels 0.12,0.3 --clip 2> "$tmp/err"; then
        size=$(png_size "$out")
        [ "$size" = "$2 $3" ] || fail "scale $1 gave $size, expected $2 $3"
    else
        fail "scale $1 failed: $(cat "$tmp/err")"
    fi
done

# A saved state is shown as it was saved.
"$zr4" state save "$tmp/state.bin" --program 7 || fail "state save"
"$zr4" snapshot editor "$tmp/state.png" --state "$tmp/state.bin" 2> "$tmp/err" || fail "--state: $(cat "$tmp/err")"

# Bad input: one line on stderr, a non-zero exit, no output file left behind.
bad_cases=(
    "--scale 0.5"
    "--scale 2"
    "--scale abc"
    "--levels 0.1"
    "--levels -1,0.2"
    "--levels a,b"
    "--program 99"
    "--state $tmp/missing.bin"
    "--state $tmp/face-1.png"
    "--bogus"
)
for args in "${bad_cases[@]}"; do
    out="$tmp/bad.png"
    rm -f "$out"
    # shellcheck disable=SC2086
    if "$zr4" snapshot editor "$out" $args 2> "$tmp/err"; then
        fail "accepted: $args"
    else
        lines=$(wc -l < "$tmp/err")
        [ "$lines" -eq 1 ] || fail "$args: expected one error line, got $lines"
    fi
    ls -A "$tmp" | grep -q bad && fail "$args left a file behind"
done

# The state file is never overwritten by the picture.
cp "$tmp/state.bin" "$tmp/keep.bin"
"$zr4" snapshot editor "$tmp/keep.bin" --state "$tmp/keep.bin" 2> /dev/null && fail "overwrote its input"
cmp -s "$tmp/state.bin" "$tmp/keep.bin" || fail "input state changed"

"$zr4" snapshot editor 2> /dev/null && fail "ran without OUT.png"

if [ "$failures" -eq 0 ]; then echo "editor_snapshot: all passed"; exit 0; fi
echo "editor_snapshot: $failures failed"
exit 1
