#!/usr/bin/env bash
# An interrupted zr4 render: every catchable signal whose default action ends the
# process, sent while the output is being written, removes the temporary file, leaves
# an existing output as it was and ends the process by that signal (status 128 + the
# signal's number); an ignored SIGHUP (as under nohup) stays ignored and the render
# completes.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/tool.sh"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
ulimit -c 0 # QUIT, XCPU and XFSZ would otherwise leave a core file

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
# The conventional numbers on Linux, typed out rather than asked of the shell.
interrupt HUP 129
interrupt INT 130
interrupt QUIT 131
interrupt USR1 138
interrupt USR2 140
interrupt PIPE 141
interrupt ALRM 142
interrupt TERM 143
interrupt XCPU 152
interrupt XFSZ 153
interrupt VTALRM 154
interrupt PROF 155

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
