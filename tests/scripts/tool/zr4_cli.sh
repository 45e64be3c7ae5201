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

# params: 35 lines in host order, defaults shown with their texts
params="$("$zr4" params)" || fail "zr4 params failed"
[ "$(printf '%s\n' "$params" | wc -l)" -eq 35 ] || fail "expected 35 parameter lines"
[ "$(printf '%s\n' "$params" | awk '{print $1}' | tr '\n' ' ')" = \
  "lowCut xover1 xover2 xover3 highCut drive1 level1 shape1 bmix1 solo1 mute1 drive2 level2 shape2 bmix2 solo2 mute2 drive3 level3 shape3 bmix3 solo3 mute3 drive4 level4 shape4 bmix4 solo4 mute4 input output mix quality bypass delta " ] \
  || fail "parameters not in host order"
printf '%s\n' "$params" | grep -E '^highCut ' | grep -q 'text Off$' || fail "default high cut should read Off"
[ "$(printf '%s\n' "$params" | grep -E '^quality ')" = \
  "quality   Quality        master  0 - 1              default 0        value 0        text Standard" ] \
  || fail "quality line: $(printf '%s\n' "$params" | grep -E '^quality ')"
printf '%s\n' "$("$zr4" params --set quality=1)" | grep -E '^quality ' | grep -q 'value 1 .*text High$' \
  || fail "--set quality=1 should read High"
expect_error 'out of range' params --set quality=2
expect_error 'whole number' params --set quality=0.5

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

# Every program's values, typed from its published table: a typo in the engine's
# program table shows as a mismatch here. Columns: drive 1-4 (dB), low cut, crossover
# 1-3, high cut (Hz), level 1-4 (dB), input, output (dB), shape (all bands).
program_table='
0 0 0 0 0 25 136 742 4046 22000 0 0 0 0 0 0 0
1 17.67 12 0 20 25 96 4046 6459 13028 12 12 -12 4.5 4 -23.3 0
2 20 13 13 20 188 1849 2938 4930 8975 12 12 12 12 -2 -16.3 1
3 20 10.67 0.33 5.33 25 233 4074 5649 13878 12 12 0 7 20 -25.8 1
4 20 10.67 0.33 20 25 233 2119 5649 13878 -12 12 12 -12 16 -20.5 2
5 20 7.67 14 6.33 60 95 753 4930 13878 6 8.5 12 12 1 -14.2 2
6 0 0 0 -0.33 55 500 1044 2007 22000 12 12 12 12 20 -19.1 3
7 10.33 0 -0.33 18 60 306 753 3754 6835 8.5 -12 8.5 12 6.5 -16.5 2
8 1.33 16.67 18.33 -10.33 25 227 1044 3964 8049 -0.5 12 3 -12 20 -19.9 3
9 1.33 -8.67 0.33 20 25 100 1044 4930 13878 -0.5 12 -12 4.5 -13.5 6.3 3
10 -6 0 0 11.67 98 694 2007 4668 12445 -2.5 -7.5 12 6 8 3.1 4
11 6.67 0 5.33 0 233 402 862 1447 22000 12 -12 12 -12 17.5 -17.3 1
12 20 14 5 0.33 60 290 1044 2119 22000 12 12 -4.5 -12 15 -24.2 1
13 15.67 -5.33 -12.33 8.33 60 201 773 4302 8975 1.5 12 -4.5 5.5 15 -13.7 4
14 9.33 20 4 -13.33 78 164 461 1570 6652 12 12 -8.5 -12 20 -24.7 2
15 -14 16.67 -8 16.33 60 215 713 1614 4074 12 12 12 -12 20 -23.4 0
16 18.33 9.67 -5 -20 92 215 622 1614 6130 2 12 7.5 -12 20 -20.7 1
'
[ "$(printf '%s\n' "$program_table" | grep -c .)" -eq 17 ] || fail "the program table here lacks a row"
while read -r n d1 d2 d3 d4 lc x1 x2 x3 hc l1 l2 l3 l4 in out shape; do
  [ -n "$n" ] || continue
  # A program also clears solo and mute and sets every mix to 100 %.
  expected="lowCut=$lc xover1=$x1 xover2=$x2 xover3=$x3 highCut=$hc input=$in output=$out mix=100"
  for b in 1 2 3 4; do
    d="d$b" l="l$b"
    expected+=" drive$b=${!d} level$b=${!l} shape$b=$shape bmix$b=100 solo$b=0 mute$b=0"
  done
  got="$("$zr4" params --program "$n")" || { fail "params --program $n failed"; continue; }
  mismatches="$(printf '%s\n' "$got" | awk -v expected="$expected" '
    { for (i = 1; i < NF; i++) if ($i == "value") value[$1] = $(i + 1) }
    END {
      n = split(expected, pairs, " ")
      for (k = 1; k <= n; k++) {
        split(pairs[k], kv, "=")
        want = kv[2] + 0; have = value[kv[1]]
        tol = 0.006 + 1e-5 * (want < 0 ? -want : want)
        if (have == "" || (have - want > tol) || (want - have > tol)) printf "%s=%s (expected %s) ", kv[1], have, kv[2]
      }
      if (n != 32) printf "table has %d values ", n
    }')"
  [ -z "$mismatches" ] || fail "program $n: $mismatches"
done <<<"$program_table"

# Numbers are plain decimals: what a lenient parser would let through is refused.
for lenient in "1.0x" "0x10" " 3" "3 " "+3" "1e1" "1e400" "nan" "inf" "-" "5." ".5" "1.2.3" "3,5" ""; do
  expect_error 'must be a number' params --set "drive1=$lenient"
done
expect_error 'unknown parameter' params --set "drive1 =3"
expect_error 'whole number' render --block " 64" in.wav out.wav
expect_error 'whole number' render --block 0x40 in.wav out.wav
printf '%s\n' "$("$zr4" params --set drive1=-3.5 --set drive2=12)" | grep -E '^drive[12] ' | grep -c 'value \(-3.5\|12\) ' \
  | grep -qx 2 || fail "plain decimals -3.5 and 12 refused"

# state: save, show, round trip
"$zr4" state save "$work/s.zr4" --program 7 --set drive2=5.5 || fail "state save"
head -c 4 "$work/s.zr4" | grep -q 'VC2!' || fail "state chunk lacks the VC2! envelope"
shown="$("$zr4" state show "$work/s.zr4")" || fail "state show"
printf '%s\n' "$shown" | head -n1 | grep -q '^program 7 Resofuzz$' || fail "restored program line: $(printf '%s\n' "$shown" | head -n1)"
[ "$(printf '%s\n' "$shown" | wc -l)" -eq 36 ] || fail "state show should print the program and 35 parameters"
expected="$("$zr4" params --program 7 --set drive2=5.5)"
[ "$(printf '%s\n' "$shown" | tail -n +2)" = "$expected" ] || fail "state show differs from params with the same settings"

# A state saved in High shows High; one saved before the mode existed shows Standard.
"$zr4" state save "$work/high.zr4" --set quality=1 || fail "state save in High"
"$zr4" state show "$work/high.zr4" | grep -E '^quality ' | grep -q 'text High$' || fail "a state saved in High shows $("$zr4" state show "$work/high.zr4" | grep -E '^quality ')"
old='<?xml version="1.0" encoding="UTF-8"?>
<ZR4 program="2"><PARAM id="drive1" value="7.5"/><PARAM id="mix" value="60"/></ZR4>'
{ printf 'VC2!'; printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(( (${#old} + 1) & 255 )) $(( (${#old} + 1) >> 8 )) 0 0)"; printf '%s\0' "$old"; } > "$work/old.zr4"
oldShown="$("$zr4" state show "$work/old.zr4")" || fail "state show of a state without the quality mode"
printf '%s\n' "$oldShown" | grep -E '^drive1 ' | grep -q 'text +7.5 dB$' || fail "the old state's drive1 did not arrive"
printf '%s\n' "$oldShown" | grep -E '^quality ' | grep -q 'value 0 .*text Standard$' || fail "a state without the mode should show Standard"

# foreign, corrupt and missing files are refused; a failed save leaves nothing behind
printf 'hello, not a state\n' > "$work/foreign"
expect_error 'not a ZR-4 state chunk' state show "$work/foreign"
head -c 20 "$work/s.zr4" > "$work/truncated"
expect_error 'not a ZR-4 state chunk' state show "$work/truncated"
expect_error 'no such file' state show "$work/missing"
expect_error 'out of range' state save "$work/never.zr4" --set mix=500
[ ! -e "$work/never.zr4" ] || fail "a failed save left a file"
expect_error 'no such directory' state save "$work/nodir/x.zr4"
[ -z "$(ls -A "$work" | grep -v -E '^(s.zr4|high.zr4|old.zr4|foreign|truncated|err)$')" ] || fail "stray files left: $(ls -A "$work")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "zr4 cli: all checks passed"
