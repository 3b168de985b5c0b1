#!/usr/bin/env bash
# Plays the title's menu the way a player does: drags a container from its place on the menu
# under the title's leak with the mouse and lets the next drop choose its entry. Here the
# washtub, "終了": the game must stay up until the drop has fallen and then end by itself.
set -u
. "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"
e2e_start_x
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

"$E2E_GAME" 2>"$E2E_DIR/stderr.txt" &
E2E_PID=$!

win=$(e2e_wait_window "しずく屋敷") || { cat "$E2E_DIR/stderr.txt" >&2; e2e_fail "no window titled しずく屋敷"; }
eval "$(xdotool getwindowgeometry --shell "$win")"
# The 640×480 picture sits under the menu bar.
bar=$((HEIGHT - 480))
[ "$bar" -ge 0 ] || e2e_fail "window height $HEIGHT is less than the picture"

# Moves the pointer to a point of the 640×480 picture.
point() { xdotool mousemove --window "$win" "$1" $(($2 + bar)); }

# Let the title come up out of black.
sleep 1.5
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended before the menu was played"

# The washtub stands with the middle of its bottom at (200, 446), drawn 40 pixels higher:
# press on its body, carry it across the tatami to the leak at x 506 and put it down there. Each
# move gets a moment of its own, since the game looks at the mouse once per step.
point 200 395
sleep 0.2
xdotool mousedown 1
sleep 0.2
for x in 260 340 420 506; do
    point "$x" 420
    sleep 0.1
done
sleep 0.1
xdotool mouseup 1
# Even a drop that falls at once is followed by half a second of blinking.
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended before the drop had fallen"
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT"

# A drop falls every two seconds or so; then the label blinks for half a second.
e2e_wait_exit || e2e_fail "the washtub under the leak did not end the game"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ -f "$E2E_INI" ] || e2e_fail "no settings file written on the way out"
echo "ok: the drop into the washtub chose 終了 and the game ended"
