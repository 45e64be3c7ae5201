#!/usr/bin/env bash
# An interrupted zr4 render: SIGINT, SIGTERM and SIGHUP while the output is being
# written remove the temporary file, leave an existing output as it was and end
# with the conventional status (128 + the signal's number); an ignored SIGHUP (as
# under nohup) stays ignored and the render completes.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/tool.sh"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# Long enough that no render finishes before it is interrupted, however fast the
# machine: ten minutes of mono audio, rendered in one-sample blocks.
sox -n -r 48000 -b 16 -c 1 long.wav synth 600 sine 220 gain -6
sox -n -r 48000 -b 16 -c 1 short.wav synth 2 sine 220 gain -6
mkdir out
"$zr4" render short.wav out/old.wav >/dev/null 2>&1 || fail "first render failed"
ln -s out/old.wav link.wav

# The hidden temporary file beside $1's directory, once it exists.
temp_in() { find "$1" -maxdepth 1 -name '.*' -type f | head -n1; }

# Starts a render writing through link.wav into out/old.wav with the signal's default
# handling restored (a background job would otherwise start with SIGINT ignored),
# waits until its temporary file exists in out/, then sends the signal.
interrupt() {
  local sig="$1" expected="$2" before rc temp="" i
  before="$(md5sum <out/old.wav)"
  env --default-signal="$sig" "$zr4" render --block 1 long.wav link.wav >/dev/null 2>err.txt &
  pid=$!
  for ((i = 0; i < 600; i++)); do
    temp="$(temp_in out)"
    [ -n "$temp" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$temp" ]; then
    fail "SIG$sig: no temporary file appeared beside the link's target"
  fi
  sleep 0.3 # well into the writing
  kill -s "$sig" "$pid"
  wait "$pid"; rc=$?
  pid=""
  [ "$rc" -eq "$expected" ] && pass "SIG$sig: exit status $rc" || fail "SIG$sig: exit status $rc, expected $expected"
  [ -z "$(temp_in out)" ] && [ -z "$(temp_in .)" ] && pass "SIG$sig: temporary file removed" \
    || fail "SIG$sig: left $(temp_in out) $(temp_in .)"
  [ "$(md5sum <out/old.wav)" = "$before" ] && [ -L link.wav ] && pass "SIG$sig: old output untouched" \
    || fail "SIG$sig: old output changed"
}
interrupt INT 130
interrupt TERM 143
interrupt HUP 129

# Under nohup (SIGHUP ignored) a hang-up does not stop the render.
env --ignore-signal=HUP "$zr4" render --block 1 short.wav out/nohup.wav >/dev/null 2>err.txt &
pid=$!
for ((i = 0; i < 600; i++)); do
  [ -n "$(temp_in out)" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -s HUP "$pid" 2>/dev/null
wait "$pid"; rc=$?
pid=""
[ "$rc" -eq 0 ] && [ "$(soxi -s out/nohup.wav 2>/dev/null)" = "$(soxi -s short.wav)" ] \
  && pass "ignored SIGHUP: render completed" || fail "ignored SIGHUP: status $rc, $(cat err.txt)"

finish "zr4 signals: all checks passed"
