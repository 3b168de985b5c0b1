#!/usr/bin/env bash
# Starts the real game under Xvfb, checks its window, quits with Ctrl+Q and checks that the
# settings file was written with all seven keys.
set -u
. "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"
e2e_start_x
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

e2e_launch_game

win=$(e2e_wait_window "しずく屋敷") || { cat "$E2E_DIR/stderr.txt" >&2; e2e_fail "no window titled しずく屋敷"; }
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" -eq 640 ] || e2e_fail "window width $WIDTH, expected 640"
# 480 for the picture plus the menu bar above it.
[ "$HEIGHT" -gt 480 ] && [ "$HEIGHT" -lt 540 ] || e2e_fail "window height $HEIGHT, expected 480 plus a menu bar"

sleep 1
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" ctrl+q
e2e_wait_exit || e2e_fail "the game did not end after Ctrl+Q"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

[ -f "$E2E_INI" ] || e2e_fail "no settings file at $E2E_INI"
for key in id name besttime serial success fullscreen tutorial; do
    grep -qi "^$key=" "$E2E_INI" || e2e_fail "settings file lacks $key: $(cat "$E2E_INI")"
done
grep -qi '^\[ranking\]' "$E2E_INI" && grep -qi '^\[system\]' "$E2E_INI" || e2e_fail "sections missing"
echo "ok: window ${WIDTH}x${HEIGHT}, settings written"
