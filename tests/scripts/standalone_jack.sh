#!/usr/bin/env bash
# The Standalone app on a JACK server (a private dummy one): it registers its ports
# under its own name and audio passes through the plug-in.
source "$(dirname "${BASH_SOURCE[0]}")/../hosts/common.sh" "$1"

app="$build/ZR4_artefacts/Release/Standalone/$plugin_name"
[ -x "$app" ] || { echo "FAIL: no Standalone app at $app"; exit 1; }

start_display
start_jack

# A scratch home whose settings pick the JACK device and unmute the input, as a user
# does once in the app's audio settings. ALSA is left with no devices, so nothing can
# fall back to a sound card.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME/.config"
cat >"$HOME/.config/$plugin_name.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup"><DEVICESETUP deviceType="JACK"/></VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
printf '' >"$work/asound.conf"
export ALSA_CONFIG_PATH="$work/asound.conf"

"$app" >"$work/app.log" 2>&1 </dev/null &
app_pid=$!
started+=($app_pid)

client="$plugin_name"
if ! wait_for 300 sh -c "jack_lsp | grep -qxF '$client:out_2'"; then
  jack_lsp; cat "$work/app.log"; echo "FAIL: the Standalone did not register its JACK ports"; exit 1
fi
ports="$(jack_lsp | grep -F "$client:" | sort | tr '\n' ' ')"
note "ports: $ports"
[ "$ports" = "$client:in_1 $client:in_2 $client:out_1 $client:out_2 " ] || fail "JACK ports: $ports"

# Audio through the app: a stereo tone into its inputs, a recording of its outputs.
sox -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 1 sine 330 sine 550 gain -6
jack-record -n 2 -t 6 "$work/out.wav" >"$work/record.log" 2>&1 &
rec_pid=$!
started+=($rec_pid)
recorder="jack-record-$rec_pid"
wait_for 50 sh -c "jack_lsp | grep -qx '$recorder:in_2'" || fail "jack-record did not register its ports"
for ch in 1 2; do
  jack_connect "$client:out_$ch" "$recorder:in_$ch" || fail "cannot connect $client:out_$ch"
done
JACK_PLAY_CONNECT_TO="$client:in_%d" jack-play "$work/tone.wav" >"$work/play.log" 2>&1 &
play_pid=$!
started+=($play_pid)

wait "$play_pid" || fail "jack-play failed: $(cat "$work/play.log")"
wait "$rec_pid" || fail "jack-record failed: $(cat "$work/record.log")"
if [ -s "$work/out.wav" ]; then
  for ch in 1 2; do
    peak="$(sox "$work/out.wav" -n remix "$ch" stats 2>&1 | awk '/^Pk lev dB/ {print $4}')"
    note "channel $ch out: peak $peak dB"
    # The tone is -6 dBFS per sine; anything far quieter means nothing passed.
    awk -v p="$peak" 'BEGIN { exit !(p != "-inf" && p > -30 && p < 6) }' || fail "channel $ch: no plausible signal (peak $peak dB)"
  done
else
  fail "jack-record wrote nothing"
fi

# A keyboard break is the app's clean quit; its JACK client goes with it.
kill -INT "$app_pid"
if wait_for 50 sh -c "! kill -0 $app_pid"; then
  wait "$app_pid"; rc=$?
  [ "$rc" -eq 0 ] || fail "app exited with status $rc: $(tail -n5 "$work/app.log")"
else
  fail "app did not quit on SIGINT"
fi
jack_lsp | grep -qF "$client:" && fail "the app's JACK ports outlived it"

[ "$failures" -eq 0 ] || exit 1
echo "standalone_jack: ports registered on the JACK server and audio passed"
