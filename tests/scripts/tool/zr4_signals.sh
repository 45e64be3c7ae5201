#!/usr/bin/env bash
# An interrupted zr4 render: every catchable signal whose default action ends the
# process (the fault and real-time signals among them), sent while the output is being
# written, removes the temporary file, leaves an existing output as it was and ends
# the process by that signal (not an exit with its status); an ignored SIGHUP (as
# under nohup) stays ignored and the render completes.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/tool.sh"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
ulimit -c 0 # QUIT, the fault signals, XCPU, XFSZ and SYS would otherwise leave a core file

# Long enough that no render finishes before it is interrupted, however fast the
# machine: ten minutes of mono audio, rendered in one-sample blocks.
sox -n -r 48000 -b 16 -c 1 long.wav synth 600 sine 220 gain -6
sox -n -r 48000 -b 16 -c 1 short.wav synth 2 sine 220 gain -6
mkdir out
"$zr4" render short.wav out/old.wav >/dev/null 2>&1 || fail "first render failed"
ln -s out/old.wav link.wav

# The hidden temporary file beside $1's directory, once it exists.
temp_in() { find "$1" -maxdepth 1 -name '.*' -type f | head -n1; }

# Starts a render writing through link.wav into out/old.wav with the default handling
# of signal number $1 restored (a background job would otherwise start with SIGINT
# ignored), waits until its temporary file exists in out/, then sends the signal; $2 is
# the signal's name. A small waiter tells a death by the signal from an exit with the
# same status (a shell sees 128 + N for both).
interrupt() {
  local sig="$1" label="SIG$2" before how temp="" i
  before="$(md5sum <out/old.wav)"
  rm -f pid.txt how.txt
  python3 -c '
import signal, subprocess, sys
sig = int(sys.argv[1])
def restore():
    signal.signal(sig, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, [sig])
p = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, preexec_fn=restore)
open("pid.txt", "w").write(str(p.pid))
rc = p.wait()
print(f"signal {-rc}" if rc < 0 else f"exit {rc}")
' "$sig" "$zr4" render --block 1 long.wav link.wav >how.txt 2>err.txt &
  waiter=$!
  for ((i = 0; i < 600; i++)); do
    pid="$(cat pid.txt 2>/dev/null)"
    temp="$(temp_in out)"
    [ -n "$temp" ] && [ -n "$pid" ] && break
    kill -0 "$waiter" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$temp" ]; then
    fail "$label: no temporary file appeared beside the link's target"
  fi
  sleep 0.2 # well into the writing
  [ -n "$pid" ] && kill -s "$sig" "$pid"
  wait "$waiter"
  pid=""
  how="$(cat how.txt)"
  [ "$how" = "signal $sig" ] && pass "$label: ended by the signal" || fail "$label: $how, expected signal $sig"
  [ -z "$(temp_in out)" ] && [ -z "$(temp_in .)" ] && pass "$label: temporary file removed" \
    || fail "$label: left $(temp_in out) $(temp_in .)"
  [ "$(md5sum <out/old.wav)" = "$before" ] && [ -L link.wav ] && pass "$label: old output untouched" \
    || fail "$label: old output changed"
  find out . -maxdepth 1 -name '.*' -type f -delete # one failure is not blamed on the next
}
# Every signal the system has, by number from 1 to the last real-time one, except
# those whose default action leaves a process running (ignored, stopped, continued)
# and the two no handler can catch; numbers the C library keeps for itself (no name
# in the shell) cannot be sent to a handler either.
spared=" KILL STOP CHLD CONT TSTP TTIN TTOU URG WINCH "
last="$(kill -l RTMAX)"
tried=0
for ((n = 1; n <= last; n++)); do
  name="$(kill -l "$n" 2>/dev/null)"
  [ -n "$name" ] || continue
  case "$spared" in *" $name "*) continue ;; esac
  interrupt "$n" "$name"
  tried=$((tried + 1))
done
# Linux: 22 classic signals (the fault signals among them) and 31 real-time ones.
[ "$tried" -ge 53 ] && pass "$tried signals tried" || fail "only $tried signals tried"
# The classic ones at the conventional numbers, typed out rather than asked of the shell.
for pair in HUP:1 INT:2 QUIT:3 ILL:4 TRAP:5 ABRT:6 BUS:7 FPE:8 SEGV:11 PIPE:13 TERM:15 SYS:31; do
  [ "$(kill -l "${pair%%:*}")" = "${pair#*:}" ] || fail "SIG${pair%%:*} is not signal ${pair#*:} here"
done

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
