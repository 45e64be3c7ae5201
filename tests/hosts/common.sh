# Sourced by the host scripts: a private X display and JACK server per script, a
# process list torn down on every exit path, and screenshot checks of the editor.
# Expects: $1 = build directory.

set -u

build="$(cd "$1" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/artefacts.sh"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
plugin_name='ZR-4 Veredovid Azuz'
work="$(mktemp -d "${TMPDIR:-/tmp}/zr4host.XXXXXX")"
started=()      # pids we started, oldest first
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
note() { echo "  $*"; }

# Stops what we started, newest first: a polite TERM, then KILL for anything that
# ignores it. Only our own pids are touched.
stop_pid() {
  local pid="$1" i
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  for i in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}
cleanup() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do stop_pid "${started[i]}"; done
  if [ -n "${keep_artifacts:-}" ] && [ -d "$work" ]; then
    mkdir -p "$keep_artifacts" && cp "$work"/*.png "$work"/*.log "$work"/*.wav "$keep_artifacts"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

# Polls until a command succeeds, up to a bound; the bound only stops a hung host
# from hanging the suite.
wait_for() {
  local tries="$1"; shift
  local i
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

# A private X server, so screenshots see only our windows.
start_display() {
  local fifo="$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$fifo" >"$work/xvfb.log" 2>&1 &
  started+=($!)
  wait_for 50 test -s "$fifo" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$fifo")"
  wait_for 50 xprop -root || { echo "FAIL: display $DISPLAY not answering"; exit 1; }
  # With no window manager, nobody has created the EWMH atoms that GTK and JUCE look
  # up without creating; setting and removing a root property of each name creates
  # them (the server runs with -noreset, so they outlive these short clients).
  local atom
  for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING \
      _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE \
      _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _NET_FRAME_EXTENTS _NET_WM_ALLOWED_ACTIONS \
      _NET_WM_MOVERESIZE _NET_WORKAREA _MOTIF_WM_HINTS _WIN_HINTS KWM_WIN_DECORATION \
      _KDE_NET_WM_WINDOW_TYPE_OVERRIDE; do
    xprop -root -f "$atom" 32c -set "$atom" 0 && xprop -root -remove "$atom"
  done
  note "display $DISPLAY"
}

# A private dummy JACK server, so no sound hardware and no other test is involved.
# Long periods and a long client timeout keep a busy machine from dropping clients.
start_jack() {
  export JACK_DEFAULT_SERVER="zr4test$$"
  export JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -t 5000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
  started+=($!)
  wait_for 50 jack_lsp || { echo "FAIL: jackd did not start"; cat "$work/jackd.log"; exit 1; }
  note "JACK server $JACK_DEFAULT_SERVER"
}

# Id of the first window whose line in the window tree matches the pattern (ERE).
window_id() {
  xwininfo -root -tree 2>/dev/null | grep -E -- "$1" | head -n1 | awk '{print $1}'
}

# Ids of every window of exactly the given size.
windows_of_size() {
  xwininfo -root -tree 2>/dev/null | grep -E -- " ${1}x${2}[+-]" | awk '{print $1}'
}

# "W H X Y" in root coordinates of a window that is mapped and viewable, else nothing.
window_box() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ {x = $NF} /Absolute upper-left Y:/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} /Map State: IsViewable/ {v = 1}
    END { if (v) print w, h, x, y }'
}

# True once an editor crop shows what it should: detail and the face's colours.
editor_ready() {
  [ "$(convert "$1" -format '%k' info:)" -ge 16 ] || return 1
  awk -v f="$(face_fraction "$1")" 'BEGIN { exit !(f > 0.35) }'
}

# Screenshots the window until it shows the editor (painting follows mapping, the
# first face renders its background, and a window may still move), then leaves its
# crop in $2 and prints its box. Gives up after about a minute on a stuck host.
capture_window() { # id out.png [crop-to-editor]
  local box="" i
  for ((i = 0; i < 240; i++)); do
    box="$(window_box "$1")"
    if [ -n "$box" ]; then
      read -r cw ch cx cy <<<"$box"
      if screenshot "$work/root.png" && crop "$work/root.png" "$2" "$cw" "$ch" "$cx" "$cy"; then
        [ -n "${3:-}" ] && "$3" "$2" "$cw" "$ch"
        editor_ready "$2" && break
      fi
    fi
    sleep 0.25
  done
  [ -n "$box" ] && echo "$box"
}

screenshot() {
  import -display "$DISPLAY" -window root "$1" 2>>"$work/import.log"
}

crop() { # in out W H X Y
  convert "$1" -crop "${3}x${4}+${5}+${6}" +repage "$2"
}

# True while the plug-in still ships the framework's generic editor instead of its face.
# Fraction (0..1) of an image's pixels in the face's green family: the grey-green
# enamel (0xFF5D6A60, 0xFF3C4540) and the phosphor display's dark green.
face_fraction() {
  convert "$1" -colorspace sRGB \
    -fx '(g > r + 0.012 && g > b + 0.004 && g < 0.75) ? 1 : 0' -format '%[fx:mean]' info:
}

# Checks an editor crop: never blank or a flat fill; with the real face, mostly the
# face's own colours.
check_editor_image() { # image what
  local img="$1" what="$2" colours spread
  colours="$(convert "$img" -format '%k' info:)"
  spread="$(convert "$img" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
  note "$what: $(identify -format '%wx%h' "$img"), $colours colours, grey spread $spread"
  [ "$colours" -ge 16 ] || fail "$what is blank or flat ($colours colours)"
  awk -v s="$spread" 'BEGIN { exit !(s > 0.03) }' || fail "$what has no visible detail (spread $spread)"
  local f
  f="$(face_fraction "$img")"
  note "$what: face colours cover $f"
  awk -v f="$f" 'BEGIN { exit !(f > 0.35) }' || fail "$what does not show the face (green family covers $f)"
}

# A scratch home, so an app's settings never touch the user's, and an empty ALSA
# configuration, so there is no sound card on any machine.
scratch_home_without_sound_card() {
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
  mkdir -p "$XDG_CONFIG_HOME"
  printf '' >"$work/asound.conf"
  export ALSA_CONFIG_PATH="$work/asound.conf"
}

# Starts a 1 s stereo tone into a JACK client's inputs and a 6 s recording of its
# outputs; check_tone_through waits for both and checks each channel.
start_tone_through() { # input-port-pattern (%d = channel) output-port-prefix (channel appended)
  sox -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 1 sine 330 sine 550 gain -6
  jack-record -n 2 -t 6 "$work/out.wav" >"$work/record.log" 2>&1 &
  rec_pid=$!
  started+=($rec_pid)
  local recorder="jack-record-$rec_pid" ch
  wait_for 50 sh -c "jack_lsp | grep -qx '$recorder:in_2'" || fail "jack-record did not register its ports"
  for ch in 1 2; do
    jack_connect "$2$ch" "$recorder:in_$ch" || fail "cannot connect $2$ch"
  done
  JACK_PLAY_CONNECT_TO="$1" jack-play "$work/tone.wav" >"$work/play.log" 2>&1 &
  play_pid=$!
  started+=($play_pid)
}

check_tone_through() {
  local ch stats peak rms
  wait "$play_pid" || fail "jack-play failed: $(cat "$work/play.log")"
  wait "$rec_pid" || fail "jack-record failed: $(cat "$work/record.log")"
  if [ ! -s "$work/out.wav" ]; then
    fail "jack-record wrote nothing"
    return
  fi
  for ch in 1 2; do
    stats="$(sox "$work/out.wav" -n remix "$ch" stats 2>&1)"
    peak="$(printf '%s\n' "$stats" | awk '/^Pk lev dB/ {print $4}')"
    rms="$(printf '%s\n' "$stats" | awk '/^RMS lev dB/ {print $4}')"
    note "channel $ch out: peak $peak dB, RMS $rms dB"
    # The tone is -6 dBFS per sine; anything far quieter means nothing passed.
    awk -v p="$peak" 'BEGIN { exit !(p != "-inf" && p > -30 && p < 6) }' || fail "channel $ch: no plausible signal (peak $peak dB)"
  done
}

# Quits a program the way a user's Ctrl-C does (the framework's clean quit request on
# Linux) and expects a clean exit.
quit_cleanly() { # pid what log
  local rc
  if ! kill -0 "$1" 2>/dev/null; then
    wait "$1"; fail "$2 died early with status $?: $(tail -n5 "$3")"
    return
  fi
  kill -INT "$1"
  if wait_for 50 sh -c "! kill -0 $1"; then
    wait "$1"; rc=$?
    [ "$rc" -eq 0 ] || fail "$2 exited with status $rc: $(tail -n5 "$3")"
  else
    fail "$2 did not quit on SIGINT"
  fi
}
