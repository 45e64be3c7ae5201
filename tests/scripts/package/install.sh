#!/usr/bin/env bash
# cmake --install, staged under DESTDIR: a user install (the default prefix, the home
# folder) and a system install (--prefix /usr) each put the bundles where Linux hosts
# look, the apps, the desktop entry and the fonts the face asks for; hosts find the
# installed plug-in; no font data is built into the plug-in itself.
set -u
build="$(cd "$1" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/../../hosts/artefacts.sh"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
name='ZR-4 Veredovid Azuz'
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

fonts="PTM55F.ttf PTM75F.ttf PTN57F.ttf PTN77F.ttf RubikMonoOne-Regular.ttf"
check_layout() { # what root vst3 lv2 bin share fonts
  local what="$1" root="$2"
  test -f "$root$3/$name.vst3/Contents/x86_64-linux/$name.so" || fail "$what: VST3 binary missing under $3"
  test -f "$root$3/$name.vst3/Contents/Resources/moduleinfo.json" || fail "$what: VST3 moduleinfo.json missing"
  test -f "$root$4/$name.lv2/manifest.ttl" || fail "$what: LV2 manifest missing under $4"
  test -x "$root$5/zr4-standalone" || fail "$what: Standalone app missing from $5"
  test -x "$root$5/zr4" || fail "$what: zr4 tool missing from $5"
  test -f "$root$6/applications/org.veredovid.zr4.desktop" || fail "$what: desktop entry missing"
  local installed
  installed="$(ls "$root$7" 2>/dev/null | sort | tr '\n' ' ')"
  [ "$installed" = "$fonts " ] || fail "$what: fonts in $7: '$installed'"
  # an LV2 host finds the installed bundle by its URI, and no other copy
  local found
  found="$(LV2_PATH="$root$4" lv2ls)"
  [ "$found" = 'urn:veredovid:zr4-azuz' ] || fail "$what: lv2ls lists '$found'"
  # the installed tool runs from its new place
  "$root$5/zr4" programs | grep -q 'Init' || fail "$what: installed zr4 does not run"
}

# A user install: the prefix is the home folder (HOME points into the stage, so the
# layout is judged on a home of our own).
home="/home/zr4test"
HOME="$home" DESTDIR="$stage/user" cmake --install "$build" --prefix "$home" >"$stage/user.log" 2>&1 \
  || { cat "$stage/user.log"; fail "user install failed"; }
check_layout "user install" "$stage/user" "$home/.vst3" "$home/.lv2" "$home/.local/bin" "$home/.local/share" \
  "$home/.local/share/fonts/zr4"

DESTDIR="$stage/system" cmake --install "$build" --prefix /usr >"$stage/system.log" 2>&1 \
  || { cat "$stage/system.log"; fail "system install failed"; }
check_layout "system install" "$stage/system" /usr/lib/vst3 /usr/lib/lv2 /usr/bin /usr/share /usr/share/fonts/truetype/zr4
# nothing lands outside the prefix
outside="$(cd "$stage/system" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
[ -z "$outside" ] || fail "system install wrote outside /usr: $outside"

# The fonts are files beside the plug-in, never data inside it: a TrueType file names
# its families in UTF-16, which a plug-in that carried the font would contain.
for so in "$(zr4_artefacts "$build")/VST3/$name.vst3/Contents/x86_64-linux/$name.so" \
          "$(zr4_artefacts "$build")/LV2/$name.lv2/lib$name.so"; do
  for family in 'Rubik' 'PT Sans' 'PT Mono'; do
    utf16="$(printf '%s' "$family" | sed 's/./\\x00&/g')"
    LC_ALL=C grep -aqP "$utf16" "$so" && fail "$(basename "$so") carries font data ($family)"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "install: user and system layouts staged, complete and discoverable"
