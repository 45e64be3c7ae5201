#!/usr/bin/env bash
# Debian's lilv host reads the built LV2 bundle: URI, name, stereo audio ports and the
# seventeen factory programs as presets.
set -u
build="$1"
uri='urn:veredovid:zr4-azuz'
source "$(dirname "${BASH_SOURCE[0]}")/../../hosts/artefacts.sh"
bundles="$(cd "$(zr4_artefacts "$build")/LV2" && pwd)"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Hosts name plug-in classes from the data of the LV2 core bundle (Debian's lv2-dev);
# only that bundle joins the built one, so no installed copy of the plug-in can answer.
spec="$(mktemp -d)"
trap 'rm -rf "$spec"' EXIT
[ -d /usr/lib/lv2/core.lv2 ] && ln -s /usr/lib/lv2/core.lv2 "$spec/core.lv2"
export LV2_PATH="$bundles:$spec"

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info="$(lv2info "$uri" 2>&1)" || fail "lv2info failed: $info"

printf '%s\n' "$info" | grep -qE '^[[:space:]]*Name:[[:space:]]+ZR-4 Veredovid Azuz$' || fail "plug-in name"

# Hosts file it as a distortion, by its maker, under its licence, with no empty fields:
# an empty link in the data would show up as the data file's own address.
printf '%s\n' "$info" | grep -qE '^[[:space:]]*Class:[[:space:]]+Distortion( Plugin)?$' || fail "plug-in class: $(printf '%s\n' "$info" | grep 'Class:')"
printf '%s\n' "$info" | grep -qE '^[[:space:]]*Author:[[:space:]]+Veredovid$' || fail "maintainer name: $(printf '%s\n' "$info" | grep 'Author')"
printf '%s\n' "$info" | grep -E 'Author|Homepage|Email' | grep -q 'file://' && fail "an author field is empty: $(printf '%s\n' "$info" | grep -E 'Author')"
ttl="$bundles/ZR-4 Veredovid Azuz.lv2/dsp.ttl"
grep -qF 'doap:license <http://opensource.org/licenses/AGPL-3.0>' "$ttl" || fail "no doap:license in $ttl"
grep -qE '<>' "$ttl" && fail "empty link in $ttl: $(grep -E '<>' "$ttl")"
# A stable release: LV2 hosts take a minor version of 0, or an odd minor or micro version,
# for a development one.
grep -qF 'lv2:minorVersion 2 ;' "$ttl" || fail "minor version: $(grep minorVersion "$ttl")"
grep -qF 'lv2:microVersion 0 ;' "$ttl" || fail "micro version: $(grep microVersion "$ttl")"
grep -qF 'doap:revision "1.2.0" ;' "$ttl" || fail "release: $(grep 'doap:revision' "$ttl")"

# exactly two audio inputs and two audio outputs
audio_symbols="$(printf '%s\n' "$info" | awk '/^[[:space:]]*Port [0-9]+:/{audio=0} /#AudioPort/{audio=1} /Symbol:/{ if (audio) print $2 }' | sort | tr '\n' ' ')"
[ "$audio_symbols" = "audio_in_1 audio_in_2 audio_out_1 audio_out_2 " ] || fail "audio ports: $audio_symbols"

# the 17 programs, by name
presets="$(printf '%s\n' "$info" | awk '/^[ \t]*Presets:/{on=1; next} on && /^[ \t]*$/{on=0} on {sub(/^[ \t]+/, ""); print}' | sort)"
expected="$("$build/zr4" programs | sed -E 's/^ *[0-9]+  //' | sort)"
[ "$presets" = "$expected" ] || fail "presets differ from the factory programs: $(printf '%s' "$presets" | tr '\n' ',')"

[ "$failures" -eq 0 ] || exit 1
echo "lv2info: bundle, class, maintainer, licence, ports and presets as expected"
