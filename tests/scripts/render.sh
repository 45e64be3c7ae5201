#!/usr/bin/env bash
# zr4 render from the outside: lengths and formats kept, output aligned with the
# input, clear errors for bad input, the input never overwritten, no partial files.
set -u
build="$(cd "${1:?usage: render.sh BUILD_DIR}" && pwd)"
zr4="$build/zr4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

samples() { soxi -s "$1"; }

# Expects a failure with exactly one line on stderr mentioning $2.
expect_error() {
  local what="$1" pattern="$2"; shift 2
  if "$@" >out.txt 2>err.txt; then
    fail "$what: succeeded"
  elif [ "$(wc -l <err.txt)" -ne 1 ]; then
    fail "$what: $(wc -l <err.txt) stderr lines: $(cat err.txt)"
  elif ! grep -qi -- "$pattern" err.txt; then
    fail "$what: unexpected message: $(cat err.txt)"
  else
    pass "$what: $(cat err.txt)"
  fi
}

# Nothing of ours but the files the test made: no temporaries left behind.
expect_clean_dir() {
  local stray
  stray="$(ls -A | grep -v -e '^in' -e '^out.txt$' -e '^err.txt$' -e '^keep' -e '^state' -e '^notes' -e '^three' -e '^link' || true)"
  [ -z "$stray" ] && pass "$1: no stray files" || fail "$1: stray files: $stray"
}

sox -n -r 44100 -b 16 -c 2 in16.wav synth 1.5 sine 220 sine 3300 gain -6
sox -n -r 48000 -b 24 -c 1 in24.wav synth 0.7 pinknoise gain -10
sox -n -r 96000 -b 32 -e floating-point -c 2 infloat.wav synth 0.4 sine 1000 gain -3
sox -n -r 44100 -b 16 -c 2 in.aiff synth 0.5 sine 440
sox -n -r 48000 -b 16 -c 1 inshort.wav synth 10s sine 440

# Length, channels and rate survive every input format, output format and block size.
check_render() {
  local input="$1" output="$2"; shift 2
  if ! "$zr4" render "$@" "$input" "$output" >out.txt 2>err.txt; then
    fail "render $input -> $output $*: $(cat err.txt)"; return
  fi
  if [ "$(samples "$input")" = "$(samples "$output")" ] && [ "$(soxi -c "$input")" = "$(soxi -c "$output")" ] \
     && [ "$(soxi -r "$input")" = "$(soxi -r "$output")" ]; then
    pass "render $input -> $output $*: $(samples "$output") samples"
  else
    fail "render $input -> $output $*: $(samples "$input") in, $(samples "$output") out"
  fi
  grep -q "latency" out.txt && grep -q "clip" out.txt || fail "summary line missing: $(cat out.txt)"
}
check_render in16.wav out1.wav
check_render in24.wav out2.wav --program "Drums Of Doom" --block 37
check_render infloat.wav out3.wav --program 8 --bits 16 --block 4096
check_render in.aiff out4.aiff --bits 24
check_render inshort.wav out5.wav --block 1
check_render in16.wav out6.wav --set mix=50 --set drive2=12 --block 8192

[ "$(soxi -b out3.wav)" = 16 ] && pass "--bits 16 written" || fail "--bits 16 gave $(soxi -b out3.wav) bits"
[ "$(soxi -e out1.wav | grep -ci float)" = 1 ] && pass "default is float" || fail "default encoding: $(soxi -e out1.wav)"

# Latency compensation: a click through the clean band sum (master mix 0, crossovers
# at their lowest) comes out as a spike at the click's own position; the all-passes
# only add a small low-frequency tail. Uncompensated, the spike would come late.
{ head -c $((24000 * 4)) /dev/zero; printf '\x00\x00\x00\x3f'; head -c $((23999 * 4)) /dev/zero; } >inclick.raw
sox -t raw -r 48000 -e floating-point -b 32 -c 1 inclick.raw inclick.wav
rm -f inclick.raw
"$zr4" render --set mix=0 --set xover1=30 --set xover2=100 --set xover3=300 inclick.wav outclick.wav >/dev/null 2>err.txt \
  || fail "click render: $(cat err.txt)"
max_of() { local file="$1"; shift; sox "$file" -n "$@" stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
at_click="$(max_of outclick.wav trim 23998s 5s)"
overall="$(max_of outclick.wav)"
if awk -v a="$at_click" -v o="$overall" 'BEGIN { exit !(a > 0.2 && a == o) }'; then
  pass "output aligned with input (peak $at_click at the click)"
else
  fail "output not aligned with input (peak $at_click at the click, $overall overall)"
fi

# Bad input: one clear line and a non-zero exit, and no output file.
echo "not audio at all" >notes.txt
sox -n -r 48000 -b 16 -c 3 three.wav synth 0.2 sine 100 sine 200 sine 300
expect_error "missing input" "no such file" "$zr4" render nothere.wav outx.wav
expect_error "non-audio input" "not a WAV or AIFF" "$zr4" render notes.txt outx.wav
expect_error "3-channel input" "3 channels" "$zr4" render three.wav outx.wav
expect_error "unknown output type" "name it .wav or .aiff" "$zr4" render in16.wav outx.mp3
expect_error "32-bit AIFF" "AIFF" "$zr4" render in16.wav outx.aiff --bits 32
expect_error "bad --bits" "bits" "$zr4" render --bits 20 in16.wav outx.wav
expect_error "bad --block" "block" "$zr4" render --block 0 in16.wav outx.wav
expect_error "unknown program" "program" "$zr4" render --program 99 in16.wav outx.wav
expect_error "unknown parameter" "unknown parameter" "$zr4" render --set nope=1 in16.wav outx.wav
expect_error "one file only" "INPUT and OUTPUT" "$zr4" render in16.wav
expect_error "foreign state" "not a ZR-4 state" "$zr4" render --state notes.txt in16.wav outx.wav
[ ! -e outx.wav ] && [ ! -e outx.aiff ] && pass "no output after errors" || fail "output left after errors"

# A saved state is accepted and applied (here: master mix 0 gives a different render).
"$zr4" state save state.bin --set mix=0 2>err.txt || fail "state save: $(cat err.txt)"
"$zr4" render --state state.bin in16.wav outstate.wav >/dev/null 2>err.txt || fail "render --state: $(cat err.txt)"
cmp -s outstate.wav out1.wav && fail "--state had no effect" || pass "--state applied"

# The input is never overwritten, under its own name or another.
before="$(md5sum <in16.wav)"
ln -s in16.wav link.wav
expect_error "output is the input" "refusing to overwrite" "$zr4" render in16.wav in16.wav
expect_error "output is the input by another path" "refusing to overwrite" "$zr4" render in16.wav ./sub/../in16.wav
expect_error "output is a link to the input" "refusing to overwrite" "$zr4" render in16.wav link.wav
[ "$(md5sum <in16.wav)" = "$before" ] && pass "input unchanged" || fail "input was modified"

# A failed render leaves an existing output as it was.
cp out1.wav keep.wav
keep="$(md5sum <keep.wav)"
expect_error "bad input keeps old output" "3 channels" "$zr4" render three.wav keep.wav
[ "$(md5sum <keep.wav)" = "$keep" ] && pass "old output kept" || fail "old output changed"

# A write that fails half-way (file size limit) leaves no output and no temporary.
sox -n -r 48000 -b 16 -c 2 inlong.wav synth 3 sine 440
expect_error "write failure" "cannot write" bash -c "trap '' XFSZ; ulimit -f 200; exec '$zr4' render inlong.wav outbig.wav"
[ ! -e outbig.wav ] && pass "no half-written output" || fail "half-written output left"
rm -f out*.wav out*.aiff
expect_clean_dir "after failures"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all render checks passed"
