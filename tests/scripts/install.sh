#!/usr/bin/env bash
# cmake --install puts the VST3 and LV2 bundles where Linux hosts look (staged under DESTDIR).
set -eu
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" >/dev/null
vst3_dir="$(grep '^ZR4_VST3_INSTALL_DIR:' "$build/CMakeCache.txt" | cut -d= -f2-)"
lv2_dir="$(grep '^ZR4_LV2_INSTALL_DIR:' "$build/CMakeCache.txt" | cut -d= -f2-)"

vst3="$stage$vst3_dir/ZR-4 Veredovid Azuz.vst3"
lv2="$stage$lv2_dir/ZR-4 Veredovid Azuz.lv2"
test -f "$vst3/Contents/x86_64-linux/ZR-4 Veredovid Azuz.so" || { echo "FAIL: VST3 binary missing under $vst3"; exit 1; }
test -f "$lv2/manifest.ttl" || { echo "FAIL: LV2 manifest missing under $lv2"; exit 1; }

# an LV2 host finds the installed bundle by its URI
LV2_PATH="$stage$lv2_dir" lv2ls | grep -qx 'urn:veredovid:zr4-azuz' || { echo "FAIL: lv2ls does not list the plug-in"; exit 1; }
echo "install: bundles staged and discoverable"
