#!/usr/bin/env bash
# Plays the title's menu the way a player does: drags the cup from its place on the menu under
# the title's leak with the mouse and lets the next drop choose "ゲームスタート". The game scene
# must then be on the screen: its wall clock shows where the title has its dark night window.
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
# Mean brightness (0..1) of a 16×16 square of the picture at (x, y).
brightness() {
    import -window root -crop 16x16+$((X + $1))+$((Y + bar + $2)) +repage -format '%[fx:mean]' info: 2>/dev/null
}
# The game's clock face stands at about (482, 148); on the title that is the night outside.
clock_shows() { awk -v b="$(brightness 474 140)" 'BEGIN { exit !(b != "" && b > 0.25) }'; }

# Let the title come up out of black.
sleep 1.5
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended before the menu was played"
clock_shows && e2e_fail "the title already shows something bright where the game's clock goes"

# The cup stands with the middle of its bottom at (200, 296), drawn 40 pixels higher: press on
# its body, carry it across the tatami to the leak at x 506 and put it down there. The game looks
# at the mouse once per step, so each event gets a generous moment of its own: on a busy machine
# a press and a move that fall into one step would take nothing.
point 200 240
sleep 0.3
xdotool mousedown 1
sleep 0.3
for x in 260 340 420 506; do
    point "$x" 420
    sleep 0.15
done
sleep 0.3
xdotool mouseup 1
sleep 0.3
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT"

# A drop falls every two seconds or so; then the label blinks for half a second.
started=""
for i in $(seq 1 40); do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended instead of starting a game"
    if clock_shows; then started=yes; break; fi
    sleep 0.2
done
[ -n "$started" ] || e2e_fail "no game scene within 8 s of putting the cup under the leak (brightness $(brightness 474 140) where the clock goes)"

xdotool key --window "$win" ctrl+q
e2e_wait_exit || e2e_fail "the game did not end after Ctrl+Q"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "ok: the drop into the cup chose ゲームスタート and the game scene came up"
