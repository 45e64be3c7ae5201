#!/usr/bin/env bash
# zr4 programs / params / state: output shape, state round trips and clear errors.
set -u
build="$1"
zr4="$build/zr4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_error <expected stderr fragment> <args...>: non-zero exit, one stderr line, nothing on stdout
expect_error() {
  local fragment="$1"; shift
  local out err rc
  out="$("$zr4" "$@" 2>"$work/err")"; rc=$?
  err="$(cat "$work/err")"
  [ "$rc" -ne 0 ] || fail "zr4 $* exited 0"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "zr4 $* printed more than one error line: $err"
  [[ "$err" == *"$fragment"* ]] || fail "zr4 $*: expected '$fragment' in '$err'"
  [ -z "$out" ] || fail "zr4 $* printed to stdout on error: $out"
}

# programs: seventeen lines, index and name
programs="$("$zr4" programs)" || fail "zr4 programs failed"
[ "$(printf '%s\n' "$programs" | wc -l)" -eq 17 ] || fail "expected 17 programs"
printf '%s\n' "$programs" | head -n1 | grep -qE '^ *0  Init$' || fail "program 0 is not Init"
printf '%s\n' "$programs" | tail -n1 | grep -qE '^ *16  60s Lead$' || fail "program 16 is not 60s Lead"

# params: 32 lines in host order, defaults shown with their texts
params="$("$zr4" params)" || fail "zr4 params failed"
[ "$(printf '%s\n' "$params" | wc -l)" -eq 32 ] || fail "expected 32 parameter lines"
[ "$(printf '%s\n' "$params" | awk '{print $1}' | tr '\n' ' ')" = \
  "lowCut xover1 xover2 xover3 highCut drive1 level1 shape1 bmix1 solo1 mute1 drive2 level2 shape2 bmix2 solo2 mute2 drive3 level3 shape3 bmix3 solo3 mute3 drive4 level4 shape4 bmix4 solo4 mute4 input output mix " ] \
  || fail "parameters not in host order"
printf '%s\n' "$params" | grep -E '^highCut ' | grep -q 'text Off$' || fail "default high cut should read Off"

# a program, then sets applied after it, through the parameters
p15="$("$zr4" params --program "cutting lead" --set shape2=4 --set mute3=1 --set drive1=-3.25)"
printf '%s\n' "$p15" | grep -E '^highCut ' | grep -q 'text 4.07 kHz$' || fail "program 15 high cut"
printf '%s\n' "$p15" | grep -E '^shape2 ' | grep -q 'text Fold$' || fail "--set shape2=4"
printf '%s\n' "$p15" | grep -E '^shape1 ' | grep -q 'text Tube$' || fail "program shape kept on band 1"
printf '%s\n' "$p15" | grep -E '^mute3 ' | grep -q 'value 1 ' || fail "--set mute3=1"
printf '%s\n' "$p15" | grep -E '^drive1 ' | grep -q 'text -3.3 dB$\|text -3.2 dB$' || fail "--set drive1=-3.25"

expect_error 'unknown parameter "nope"' params --set nope=1
expect_error 'out of range' params --set mix=101
expect_error 'out of range' params --set lowCut=10
expect_error 'whole number' params --set shape1=1.5
expect_error 'unknown program' params --program 17
expect_error 'unknown program' params --program "No Such Program"
expect_error 'must be a number' params --set drive1=loud
expect_error 'unknown option' params --bogus
expect_error 'unknown command' frobnicate

# state: save, show, round trip
"$zr4" state save "$work/s.zr4" --program 7 --set drive2=5.5 || fail "state save"
head -c 4 "$work/s.zr4" | grep -q 'VC2!' || fail "state chunk lacks the VC2! envelope"
shown="$("$zr4" state show "$work/s.zr4")" || fail "state show"
printf '%s\n' "$shown" | head -n1 | grep -q '^program 7 Resofuzz$' || fail "restored program line: $(printf '%s\n' "$shown" | head -n1)"
[ "$(printf '%s\n' "$shown" | wc -l)" -eq 33 ] || fail "state show should print the program and 32 parameters"
expected="$("$zr4" params --program 7 --set drive2=5.5)"
[ "$(printf '%s\n' "$shown" | tail -n +2)" = "$expected" ] || fail "state show differs from params with the same settings"

# foreign, corrupt and missing files are refused; a failed save leaves nothing behind
printf 'hello, not a state\n' > "$work/foreign"
expect_error 'not a ZR-4 state chunk' state show "$work/foreign"
head -c 20 "$work/s.zr4" > "$work/truncated"
expect_error 'not a ZR-4 state chunk' state show "$work/truncated"
expect_error 'no such file' state show "$work/missing"
expect_error 'out of range' state save "$work/never.zr4" --set mix=500
[ ! -e "$work/never.zr4" ] || fail "a failed save left a file"
expect_error 'no such directory' state save "$work/nodir/x.zr4"
[ -z "$(ls -A "$work" | grep -v -E '^(s.zr4|foreign|truncated|err)$')" ] || fail "stray files left: $(ls -A "$work")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "zr4 cli: all checks passed"
