#!/usr/bin/env bash
# The Standalone app on a JACK server (a private dummy one): it registers its ports
# under its own name and audio passes through the plug-in.
source "$(dirname "${BASH_SOURCE[0]}")/../../hosts/common.sh" "$1"

app="$(zr4_artefacts "$build")/Standalone/$plugin_name"
[ -x "$app" ] || { echo "FAIL: no Standalone app at $app"; exit 1; }

start_display
start_jack

# Settings that pick the JACK server's "system" device and unmute the input, as a user
# does once in the app's audio settings; ALSA has no devices, so nothing can fall back to a sound card.
scratch_home_without_sound_card
cat >"$HOME/.config/$plugin_name.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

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
start_tone_through "$client:in_%d" "$client:out_"
check_tone_through

# A keyboard break is the app's clean quit; its JACK client goes with it.
quit_cleanly "$app_pid" app "$work/app.log"
jack_lsp | grep -qF "$client:" && fail "the app's JACK ports outlived it"

[ "$failures" -eq 0 ] || exit 1
echo "standalone_jack: ports registered on the JACK server and audio passed"
