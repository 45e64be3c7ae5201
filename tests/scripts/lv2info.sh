#!/usr/bin/env bash
# Debian's lilv host reads the built LV2 bundle: URI, name, stereo audio ports and the
# seventeen factory programs as presets.
set -u
build="$1"
uri='urn:veredovid:zr4-azuz'
source "$(dirname "${BASH_SOURCE[0]}")/../hosts/artefacts.sh"
export LV2_PATH="$(cd "$(zr4_artefacts "$build")/LV2" && pwd)"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info="$(lv2info "$uri" 2>&1)" || fail "lv2info failed: $info"

printf '%s\n' "$info" | grep -qE '^[[:space:]]*Name:[[:space:]]+ZR-4 Veredovid Azuz$' || fail "plug-in name"

# exactly two audio inputs and two audio outputs
audio_symbols="$(printf '%s\n' "$info" | awk '/Type:.*#AudioPort/{audio=1} /Symbol:/{ if (audio) print $2; audio=0 }' | sort | tr '\n' ' ')"
[ "$audio_symbols" = "audio_in_1 audio_in_2 audio_out_1 audio_out_2 " ] || fail "audio ports: $audio_symbols"

# the 17 programs, by name
presets="$(printf '%s\n' "$info" | awk '/^[ \t]*Presets:/{on=1; next} on && /^[ \t]*$/{on=0} on {sub(/^[ \t]+/, ""); print}' | sort)"
expected="$("$build/zr4" programs | sed -E 's/^ *[0-9]+  //' | sort)"
[ "$presets" = "$expected" ] || fail "presets differ from the factory programs: $(printf '%s' "$presets" | tr '\n' ',')"

[ "$failures" -eq 0 ] || exit 1
echo "lv2info: bundle, ports and presets as expected"
