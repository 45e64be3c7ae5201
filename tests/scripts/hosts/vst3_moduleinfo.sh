#!/usr/bin/env bash
# The VST3 bundle's moduleinfo.json, which hosts read before loading the plug-in: its
# identity, and each class's sub-categories exactly "Fx|Distortion".
set -u
build="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../../hosts/artefacts.sh"
info="$(zr4_artefacts "$build")/VST3/ZR-4 Veredovid Azuz.vst3/Contents/Resources/moduleinfo.json"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -f "$info" ] || { echo "FAIL: no moduleinfo.json at $info"; exit 1; }

grep -qE '^  "Name": "ZR-4 Veredovid Azuz",' "$info" || fail "module name"
grep -qE '"Vendor": "Veredovid",' "$info" || fail "vendor"
# The release, in the module and in each of its three classes.
[ "$(grep -cE '^ *"Version": "1\.2\.0",' "$info")" -eq 4 ] || fail "version: $(grep '"Version"' "$info" | tr -s ' ')"

# One line per class that has sub-categories: its list joined with "|".
categories="$(awk '
  /"Sub Categories": \[/ { on = 1; list = ""; next }
  on && /\]/ { print list; on = 0; next }
  on { gsub(/[",[:space:]]/, ""); list = list (list == "" ? "" : "|") $0 }' "$info")"
[ "$(printf '%s\n' "$categories" | grep -c .)" -eq 2 ] || fail "expected the processor and controller classes to carry sub-categories: $categories"
while IFS= read -r c; do
  [ "$c" = "Fx|Distortion" ] || fail "sub-categories \"$c\", expected \"Fx|Distortion\""
done <<<"$categories"

[ "$failures" -eq 0 ] || exit 1
echo "vst3_moduleinfo: identity and sub-categories Fx|Distortion"
