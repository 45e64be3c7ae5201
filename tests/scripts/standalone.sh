#!/usr/bin/env bash
# The Standalone app on a virtual display with no sound hardware: its window comes up
# showing the editor, and it quits cleanly when asked.
source "$(dirname "${BASH_SOURCE[0]}")/../hosts/common.sh" "$1"

app="$build/ZR4_artefacts/Release/Standalone/$plugin_name"
[ -x "$app" ] || { echo "FAIL: no Standalone app at $app"; exit 1; }

start_display

# Its audio settings file goes to a scratch home, never the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
# No sound card here; an empty ALSA configuration makes that so on any machine.
printf '' >"$work/asound.conf"
export ALSA_CONFIG_PATH="$work/asound.conf"

"$app" >"$work/app.log" 2>&1 </dev/null &
app_pid=$!
started+=($app_pid)

geometry=""
for _ in $(seq 1 80); do
  kill -0 "$app_pid" 2>/dev/null || break
  geometry="$(window_geometry "\"$plugin_name\"")"
  [ -n "$geometry" ] && break
  sleep 0.25
done
if [ -z "$geometry" ]; then
  xwininfo -root -tree; cat "$work/app.log"
  fail "no window named \"$plugin_name\""
else
  read -r w h x y <<<"$geometry"
  note "app window ${w}x${h} at +$x+$y"
  if ! placeholder_editor; then
    # The window holds the editor at its design size, below the app's option bar.
    [ "$w" -ge 1120 ] && [ "$h" -ge 760 ] || fail "window ${w}x${h} cannot hold the 1120x760 editor"
    editor="$(windows_of_size 1120 760 | head -n1)"
    if [ -n "$editor" ]; then read -r w h x y <<<"$editor"; else
      # The editor may share the app's native window: take its bottom 1120x760.
      x=$((x + (w - 1120) / 2)); y=$((y + h - 760)); w=1120; h=760
    fi
  fi
  [ "$w" -ge 200 ] && [ "$h" -ge 150 ] || fail "window too small: ${w}x${h}"
  shot="$work/standalone.png"
  for _ in $(seq 1 20); do
    screenshot "$shot"
    crop "$shot" "$work/standalone_editor.png" "$w" "$h" "$x" "$y"
    [ "$(convert "$work/standalone_editor.png" -format '%k' info:)" -ge 16 ] && break
    sleep 0.25
  done
  check_editor_image "$work/standalone_editor.png" "standalone editor"
fi

# A keyboard break is the framework's clean quit request for a Linux app.
if kill -0 "$app_pid" 2>/dev/null; then
  kill -INT "$app_pid"
  if wait_for 50 sh -c "! kill -0 $app_pid"; then
    wait "$app_pid"; rc=$?
    [ "$rc" -eq 0 ] || fail "app exited with status $rc: $(tail -n5 "$work/app.log")"
  else
    fail "app did not quit on SIGINT"
  fi
else
  wait "$app_pid"; fail "app died early with status $?: $(tail -n5 "$work/app.log")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "standalone: window shown and closed cleanly"
