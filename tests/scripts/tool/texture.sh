#!/usr/bin/env bash
# zr4 texture: a repeatable PNG of the requested size; bad arguments get one error
# line, a non-zero exit and no output file.
set -u
zr4="$1/zr4"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

args=(--size 61x23 --scale 2 --base 0xFFA29F94 --wear 0.15 --rust 0.32 --edge 10 --grime 0.6 --seed 21)
"$zr4" texture "${args[@]}" "$dir/a.png" || fail "texture exited $?"
"$zr4" texture "${args[@]}" "$dir/b.png" || fail "second run exited $?"
[ "$(png_size "$dir/a.png")" = "122x46" ] || fail "size $(png_size "$dir/a.png"), expected 122x46"
cmp -s "$dir/a.png" "$dir/b.png" || fail "two runs differ"
"$zr4" texture --size 61x23 --scale 2 --seed 22 "$dir/c.png" || fail "defaults run exited $?"
cmp -s "$dir/a.png" "$dir/c.png" && fail "another seed and spec gave the same image"
[ -z "$(ls -A "$dir" | grep -v '^[abc].png$')" ] || fail "stray files: $(ls -A "$dir")"

# Each bad call: exit non-zero, exactly one line on stderr, nothing written.
bad=(
    "--scale 2 $dir/out.png"
    "--size 0x10 $dir/out.png"
    "--size 10 $dir/out.png"
    "--size 20000x10 $dir/out.png"
    "--size 10x10 --scale -1 $dir/out.png"
    "--size 10x10 --scale nan $dir/out.png"
    "--size 1x1 --scale 0.2 $dir/out.png"
    "--size 10x10 --base green $dir/out.png"
    "--size 10x10 --wear 2 $dir/out.png"
    "--size 10x10 --edge -3 $dir/out.png"
    "--size 10x10 --seed 4294967296 $dir/out.png"
    "--size 10x10 --seed -1 $dir/out.png"
    "--size 10x10 --frobnicate $dir/out.png"
    "--size 10x10"
    "--size 10x10 $dir/out.png $dir/other.png"
    "--size 10x10 $dir/missing/out.png"
    "--size 10x10 --seed"
)
for a in "${bad[@]}"; do
    # shellcheck disable=SC2086
    "$zr4" texture $a >"$dir/stdout" 2>"$dir/stderr" && fail "accepted: $a"
    [ "$(wc -l <"$dir/stderr")" -eq 1 ] || fail "expected one error line for: $a, got: $(cat "$dir/stderr")"
    [ -e "$dir/out.png" ] && fail "wrote output for: $a"
done
echo "ok"
