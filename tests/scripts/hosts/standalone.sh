#!/usr/bin/env bash
# The Standalone app on a virtual display with no sound hardware: its window comes up
# showing the editor, and it quits cleanly when asked.
source "$(dirname "${BASH_SOURCE[0]}")/../../hosts/common.sh" "$1"

app="$(zr4_artefacts "$build")/Standalone/$plugin_name"
[ -x "$app" ] || { echo "FAIL: no Standalone app at $app"; exit 1; }

start_display

# Its audio settings file goes to a scratch home, never the user's; no sound card.
scratch_home_without_sound_card

"$app" >"$work/app.log" 2>&1 </dev/null &
app_pid=$!
started+=($app_pid)

top=""
for _ in $(seq 1 240); do
  kill -0 "$app_pid" 2>/dev/null || break
  top="$(window_id "\"$plugin_name\"")"
  [ -n "$top" ] && break
  sleep 0.25
done

# The editor sits at its design size below the app's option bar, inside an even border.
editor_of_window() { # png w h
  [ "$2" -ge 1120 ] && [ "$3" -ge 760 ] || return 0
  local border=$((($2 - 1120) / 2))
  convert "$1" -crop "1120x760+$border+$(($3 - 760 - border))" +repage "$1"
}

box=""
[ -n "$top" ] && box="$(capture_window "$top" "$work/standalone_editor.png" editor_of_window)"
if [ -z "$box" ]; then
  xwininfo -root -tree; cat "$work/app.log"
  fail "no viewable window named \"$plugin_name\""
else
  read -r w h x y <<<"$box"
  note "app window ${w}x${h} at +$x+$y"
  [ "$w" -ge 200 ] && [ "$h" -ge 150 ] || fail "window too small: ${w}x${h}"
  if [ "$w" -lt 1120 ] || [ "$h" -lt 760 ]; then
    fail "window ${w}x${h} cannot hold the 1120x760 editor"
  fi
  check_editor_image "$work/standalone_editor.png" "standalone editor"
fi

# A keyboard break is the framework's clean quit request for a Linux app.
quit_cleanly "$app_pid" app "$work/app.log"

[ "$failures" -eq 0 ] || exit 1
echo "standalone: window shown and closed cleanly"
