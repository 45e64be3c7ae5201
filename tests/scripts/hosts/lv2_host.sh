#!/usr/bin/env bash
# The LV2 bundle in independent hosts: lilv lists it, jalv runs it on a dummy JACK
# server with its own editor, audio goes through it, and the editor is on screen.
source "$(dirname "${BASH_SOURCE[0]}")/../../hosts/common.sh" "$1"

uri='urn:veredovid:zr4-azuz'
export LV2_PATH="$(zr4_artefacts "$build")/LV2"
[ -f "$LV2_PATH/$plugin_name.lv2/manifest.ttl" ] || { echo "FAIL: no LV2 bundle under $LV2_PATH"; exit 1; }

# lilv sees the plug-in and its ports.
lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info="$(lv2info "$uri" 2>&1)" || fail "lv2info failed: $info"
ports="$(printf '%s\n' "$info" | grep -cE '^[[:space:]]*Port [0-9]+:')"
note "lv2info: $ports ports"
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2 latency; do
  printf '%s\n' "$info" | grep -qE "Symbol:[[:space:]]+$symbol\$" || fail "lv2info shows no port $symbol"
done
printf '%s\n' "$info" | grep -qE 'Has latency:[[:space:]]+yes' || fail "lv2info sees no latency report"
printf '%s\n' "$info" | grep -q 'ui#X11UI' || fail "lv2info sees no X11 editor"

start_display
start_jack

# jalv with the plug-in's own UI (never jalv's generic one).
client=zr4jalv
jalv.gtk3 --jack-name "$client" -x "$uri" >"$work/jalv.log" 2>&1 </dev/null &
jalv_pid=$!
started+=($jalv_pid)
if ! wait_for 300 sh -c "jack_lsp | grep -qx '$client:audio_out_2'"; then
  cat "$work/jalv.log"; echo "FAIL: jalv did not register its JACK ports"; exit 1
fi
jack_lsp | grep "^$client:" | sed 's/^/  port /'

# Audio through the running plug-in: a stereo tone in, a recording out.
start_tone_through "$client:audio_in_%d" "$client:audio_out_"

# Meanwhile the editor: jalv's top-level window carries the plug-in's name; the face
# itself is the plug-in's own window of its design size inside it.
top=""
for _ in $(seq 1 240); do
  top="$(window_id "\"$plugin_name\"")"
  [ -n "$top" ] && break
  sleep 0.25
done
editor="$top"
if [ -z "$top" ]; then
  xwininfo -root -tree; cat "$work/jalv.log"
  fail "no window named \"$plugin_name\""
else
  editor=""
  for _ in $(seq 1 240); do
    editor="$(windows_of_size 1120 760 | head -n1)"
    [ -n "$editor" ] && break
    sleep 0.25
  done
  [ -n "$editor" ] || { xwininfo -root -tree; fail "no 1120x760 editor window inside jalv"; }
fi
if [ -n "$editor" ]; then
  box="$(capture_window "$editor" "$work/jalv_editor.png")"
  if [ -z "$box" ]; then
    fail "the editor window never became viewable"
  else
    read -r w h x y <<<"$box"
    note "editor window ${w}x${h} at +$x+$y"
    [ "$w" -ge 200 ] && [ "$h" -ge 150 ] || fail "editor window too small: ${w}x${h}"
    check_editor_image "$work/jalv_editor.png" "jalv editor"
  fi
fi

# The recording ends on its own timer; the player when the file is done.
check_tone_through

# Quit the host the way a user's Ctrl-C does, and expect a clean exit.
quit_cleanly "$jalv_pid" jalv "$work/jalv.log"
grep -iE 'error|assert|segfault' "$work/jalv.log" | sed 's/^/  jalv: /'

# The latency port in both quality modes: jalv reports the port's first reading to JACK
# (Standard, 61 samples at 48 kHz), and a small lilv host switches the mode with patch:Set
# messages as a host's automation or UI would, reading the port after each switch. The
# plug-in takes the mode on its audio thread and reports the new latency from its message
# thread, so each reading waits for the port to settle. High must be what zr4 reports for
# High at the same rate.
client=zr4latency
sleep 30 | jalv -x -n "$client" "$uri" >"$work/jalv_latency.log" 2>&1 &
console_pid=$!
started+=($console_pid)
if wait_for 300 sh -c "jack_lsp | grep -qx '$client:audio_out_2'"; then
  seen=""
  for _ in $(seq 1 40); do
    seen="$(jack_lsp -l "$client:audio_out_1" 2>/dev/null | awk '/playback latency/ { print $6 }')"
    [ "$seen" = 61 ] && break
    sleep 0.25
  done
  [ "$seen" = 61 ] && note "jalv: JACK shows the latency port's 61 samples" \
    || fail "jalv: JACK shows latency ${seen:-nothing}, expected 61"
else
  cat "$work/jalv_latency.log"; fail "jalv (console) did not register its JACK ports"
fi
stop_pid "$console_pid"

for rate in 48000 96000; do
  sox -n -r "$rate" -c 2 -b 16 "$work/short$rate.wav" synth 0.05 sine 440
  latency_of() { # quality
    "$build/zr4" render --set "quality=$1" "$work/short$rate.wav" "$work/short_out.wav" \
      | grep -oE 'latency [0-9]+ samples' | awk '{print $2}'
  }
  standard="$(latency_of 0)"
  high="$(latency_of 1)"
  [ -n "$standard" ] && [ -n "$high" ] && [ "$standard" != "$high" ] \
    || { fail "zr4 render reports no distinct latencies at $rate Hz: '$standard' '$high'"; continue; }
  got="$("$build/tests/hosts/zr4_lv2_latency_probe" "$uri" "$rate" 0 1 0 2>&1)"
  expected="$(printf 'quality 0: latency %s\nquality 1: latency %s\nquality 0: latency %s' "$standard" "$high" "$standard")"
  if [ "$got" = "$expected" ]; then
    note "$rate Hz latency port: Standard $standard, High $high, Standard again $standard"
  else
    fail "$rate Hz latency port read"$'\n'"$got"$'\n'"expected"$'\n'"$expected"
  fi
done

# Offline, as fast as it goes: every block's clicks at the latency its port shows, from the
# first block heard in the new mode; the bypass through the enabled port keeps time and fades.
for rate in 44100 48000 96000; do
  for quality in 0 1; do
    if got="$("$build/tests/hosts/zr4_lv2_latency_probe" --offline "$uri" "$rate" "$quality" 2>&1)"; then
      note "$rate Hz $got"
    else
      fail "$rate Hz offline run in quality $quality: $got"
    fi
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "lv2_host: jalv ran the plug-in with its editor and passed audio; its latency port read right in both quality modes"
