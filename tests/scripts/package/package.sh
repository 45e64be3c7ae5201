#!/usr/bin/env bash
# scripts/package builds the Debian package; its contents and metadata are checked, it is
# installed with dpkg, hosts find the plug-in in the system folders, the installed tool
# runs, and removing the package leaves nothing behind.
set -u
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
work="$(mktemp -d)"
name='ZR-4 Veredovid Azuz'
uri='urn:veredovid:zr4-azuz'
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
note() { echo "  $*"; }
installed_here=""
cleanup() {
  [ -n "$installed_here" ] && dpkg --purge zr4 >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

"$src/scripts/package" "$build" >"$work/package.log" 2>&1 || { cat "$work/package.log"; echo "FAIL: scripts/package failed"; exit 1; }
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
deb="$build/zr4_${version}_amd64.deb"
[ -f "$deb" ] || { echo "FAIL: no package at $deb"; exit 1; }
note "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"

# Metadata.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zr4 ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends="$(field Depends)"
note "Depends: $depends"
# dpkg-shlibdeps' own result carries the C library and the X11, font and image libraries
# the binaries link; the fonts come from Debian's package.
for dep in libc6 libstdc++6 libfreetype6 libpng16-16 fonts-paratype; do
  printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$dep" || fail "Depends lacks $dep"
done

# Contents: exactly these files (directories aside).
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^[^.]*\./, ""); print }' | sort >"$work/contents"
cat >"$work/expected" <<EOF
/usr/bin/zr4
/usr/bin/zr4-standalone
/usr/lib/lv2/$name.lv2/dsp.ttl
/usr/lib/lv2/$name.lv2/lib$name.so
/usr/lib/lv2/$name.lv2/manifest.ttl
/usr/lib/lv2/$name.lv2/ui.ttl
/usr/lib/vst3/$name.vst3/Contents/Resources/moduleinfo.json
/usr/lib/vst3/$name.vst3/Contents/x86_64-linux/$name.so
/usr/share/applications/org.veredovid.zr4.desktop
/usr/share/doc/zr4/changelog.gz
/usr/share/doc/zr4/copyright
/usr/share/fonts/truetype/zr4/RubikMonoOne-Regular.ttf
/usr/share/icons/hicolor/256x256/apps/org.veredovid.zr4.png
EOF
sort -o "$work/expected" "$work/expected"
diff "$work/expected" "$work/contents" >"$work/contents.diff" || { cat "$work/contents.diff"; fail "package contents differ (< expected, > packaged)"; }
# everything belongs to root
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' || fail "files not owned by root"

# The licence, changelog, desktop entry and icon, looked at inside the package.
dpkg-deb -x "$deb" "$work/root"
grep -q 'GNU AFFERO GENERAL PUBLIC LICENSE' "$work/root/usr/share/doc/zr4/copyright" || fail "copyright lacks the licence text"
zcat "$work/root/usr/share/doc/zr4/changelog.gz" | head -n1 | grep -q "^zr4 ($version)" || fail "changelog does not start at $version"
desktop="$work/root/usr/share/applications/org.veredovid.zr4.desktop"
grep -qx 'Exec=zr4-standalone' "$desktop" || fail "desktop entry does not start zr4-standalone"
grep -qx 'Icon=org.veredovid.zr4' "$desktop" || fail "desktop entry names another icon"
[ "$(identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/256x256/apps/org.veredovid.zr4.png" 2>/dev/null)" = 256x256 ] \
  || fail "icon is not a 256x256 image"

# Installing needs root and a machine without the package already (never touch a
# user's own installation).
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root"
  [ "$failures" -eq 0 ] || exit 1
  exit 0
fi
if dpkg-query -W -f='${Status}' zr4 2>/dev/null | grep -q 'install ok installed'; then
  echo "SKIP: zr4 is already installed on this machine; the install checks leave it alone"
  [ "$failures" -eq 0 ] || exit 1
  exit 77
fi

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
installed_here=1

# Only the system folders, so a user's own install in ~/.lv2 or ~/.vst3 cannot answer.
# Other plug-ins may live there too: ours must be among them, listed once.
found="$(LV2_PATH=/usr/lib/lv2 lv2ls)"
[ "$(printf '%s\n' "$found" | grep -cxF "$uri")" -eq 1 ] || fail "lv2ls in /usr/lib/lv2 does not list $uri once: '$found'"
LV2_PATH=/usr/lib/lv2 lv2info "$uri" | grep -qE '^[[:space:]]*Class:[[:space:]]+Distortion( Plugin)?$' || fail "installed LV2 plug-in is not a Distortion plug-in"

# The VST3 host test's loader, pointed at the installed bundle.
host_test="$build/tests/hosts/zr4_vst3_host_test"
if [ -x "$host_test" ]; then
  ZR4_VST3_BUNDLE="/usr/lib/vst3/$name.vst3" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$host_test" --gtest_filter='Vst3Host.ReportsIdentityAndBuses:Vst3Host.ProcessesStereoAndMonoWithTheReportedLatency' \
    >"$work/host.log" 2>&1 || { tail -n 30 "$work/host.log"; fail "VST3 host could not load the installed bundle"; }
else
  fail "no VST3 host test at $host_test"
fi

[ "$(command -v zr4)" = /usr/bin/zr4 ] || note "zr4 on PATH is $(command -v zr4)"
diff <(/usr/bin/zr4 programs) <("$build/zr4" programs) >/dev/null || fail "/usr/bin/zr4 programs differs from the build's"
[ "$(/usr/bin/zr4 programs | wc -l)" -eq 17 ] || fail "/usr/bin/zr4 programs does not list 17 programs"
test -x /usr/bin/zr4-standalone || fail "/usr/bin/zr4-standalone missing"

# Removing leaves nothing: every file and every folder of the package's own is gone.
dpkg -L zr4 >"$work/files"
dpkg --purge zr4 >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge failed"; }
installed_here=""
dpkg-query -W -f='${Status}' zr4 2>/dev/null | grep -q installed && fail "zr4 still known to dpkg after purge"
while IFS= read -r f; do
  case "$f" in
    /usr/lib/vst3/*|/usr/lib/lv2/*|/usr/share/fonts/truetype/zr4*|/usr/share/doc/zr4*|/usr/bin/zr4*|*org.veredovid.zr4*)
      [ -e "$f" ] && fail "left behind: $f" ;;
  esac
done <"$work/files"

[ "$failures" -eq 0 ] || exit 1
echo "package: built, checked, installed, found by hosts and removed cleanly"
