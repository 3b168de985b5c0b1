#!/usr/bin/env bash
# A new player's whole first game, through the real window: the cup carried under the title's
# leak starts it; the first hint comes after 7 seconds without taking anything and goes away only
# with a click after 2 seconds; a few containers are carried about and the room is left to flood.
# At game over the replay is saved through the save dialog, the new best time is registered under
# a typed name with a ranking server of the run's own, and back on the title the saved replay is
# chosen with the pot and played back with Shift held, to the same end. Afterwards the settings
# file and the server's ranking must both hold the registration.
#
#   full_game.sh GAME BUILD [RANKING_HOST]
#
# RANKING_HOST is the address the game was built to ask (default 127.0.0.1:8620); the run is
# skipped when something else already listens there. With E2E_SHOTS set, pictures of a game in
# progress, the first hint, the game-over screen and the best-time dialog are left in that folder.
set -u
here=$(dirname "$0")
. "$here/lib.sh"
. "$here/game_lib.sh"
e2e_setup "$1" "$2"
trap e2e_game_cleanup EXIT
build=$2
replaycheck="$build/replaycheck"
[ -x "$replaycheck" ] || e2e_fail "no replaycheck in $build"
e2e_server_start "$build" "${3:-127.0.0.1:8620}"
e2e_start_x
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
e2e_game_start
player="Amagumo"

# ---- the title: the cup under the leak starts a game --------------------------------------------
wait_until 10 on_title || e2e_fail "no title scene"
sleep 1
drag 200 240 506 420
wait_until 10 in_game || e2e_fail "no game scene within 10 s of putting the cup under the title's leak"
started=$(date +%s)

# ---- the first hint -----------------------------------------------------------------------------
wait_until 12 first_hint_shown || e2e_fail "no hint within 12 s of a game in which nothing was taken"
# A click in its first two seconds does not take it away.
sleep 0.5
click_at 320 60
sleep 0.3
first_hint_shown || e2e_fail "the hint went away with a click before 2 seconds had passed"
sleep 1.7
shot hint
click_at 320 60
hint_gone() { ! first_hint_shown; }
wait_until 3 hint_gone || e2e_fail "the hint stayed after a click after 2 seconds"

# ---- play a little, then let the room flood -----------------------------------------------------
# A cup from the shelf to the front of the floor, the pot to the middle.
drag 40 198 300 420
drag 130 198 150 380
in_game || e2e_fail "the game scene went away while containers were carried"
pictured=""
over=""
limit=$(($(date +%s) + 300))
while [ "$(date +%s)" -lt "$limit" ]; do
    e2e_game_alive || e2e_fail "the game ended during play: $(tail -n 5 "$E2E_DIR/stderr.txt")"
    if game_over_shown; then over=yes; break; fi
    if [ -z "$pictured" ] && [ $(($(date +%s) - started)) -ge 50 ]; then
        # The hand beside the pot rather than up on the ceiling.
        point 330 330
        sleep 0.4
        shot game
        pictured=yes
    fi
    # Every few seconds a click on the empty ceiling, which takes away the hint on emptying a
    # full container should one fill up (in play the click changes nothing). It comes right after
    # a look that found no game over, so it cannot fall on the game-over screen's own click.
    if [ $(($(date +%s) % 3)) -eq 0 ]; then click_at 320 60; fi
    sleep 0.5
done
[ -n "$over" ] || e2e_fail "no game over within 5 minutes of play"
played=$(($(date +%s) - started))

# ---- game over and the end-of-game questions ----------------------------------------------------
# Let the lettering and the time arrive, and keep the time for the replay to match.
sleep 1.5
shot gameover
crop live_over 180 280 280 60
click_modal() { click_at 320 300; sleep 0.5; modal_open; }
wait_until 10 click_modal || e2e_fail "no question after clicking the game-over screen"
# "今のプレイを保存しますか？" — yes; then the save dialog, with a name without extension.
sleep 0.3
slow_key y
sleep 1
modal_open || e2e_fail "no save dialog after answering yes"
slow_type "$E2E_DIR/first"
slow_key Return
saved() { [ -s "$E2E_DIR/first.rrp" ]; }
wait_until 5 saved || e2e_fail "the save dialog did not write first.rrp: $(ls "$E2E_DIR")"

# A first game is always a new best: the best-time dialog, then the name for the ranking.
sleep 1
modal_open || e2e_fail "no best-time dialog after saving the replay"
shot confirm
slow_key Return
sleep 1
modal_open || e2e_fail "no name box after registering the best time"
slow_type "$player"
slow_key Return
registered() { rankctl page 0 | grep -q "$player"; }
wait_until 10 registered || e2e_fail "the server has no entry of $player: $(rankctl page 0)"
sleep 0.5
modal_open || e2e_fail "no message about the rank after the registration"
slow_key Return
wait_until 10 on_title || e2e_fail "no title after the end-of-game questions"
modal_open && e2e_fail "a modal window is still open on the title"

# ---- the replay: the pot under the leak, the saved file, Shift held -----------------------------
sleep 1
drag 200 340 506 420
wait_until 10 modal_open || e2e_fail "no open dialog after putting the pot under the title's leak"
sleep 0.5
slow_type "$E2E_DIR/first.rrp"
slow_key Return
wait_until 10 in_game || e2e_fail "the saved replay did not start"
replay_started=$(date +%s)
xdotool keydown shift
over=""
wait_until 120 game_over_shown && over=yes
xdotool keyup shift
[ -n "$over" ] || e2e_fail "the replay reached no game over within 2 minutes"
replayed=$(($(date +%s) - replay_started))
sleep 1.5
crop replay_over 180 280 280 60
differing=$(compare -metric AE -fuzz 10% "$E2E_DIR/live_over.png" "$E2E_DIR/replay_over.png" null: 2>&1)
[ "${differing%% *}" -le 40 ] 2>/dev/null ||
    e2e_fail "the replay's final time differs from the live game's ($differing pixels)"
click_title() { click_at 320 300; sleep 0.8; on_title; }
wait_until 15 click_title || e2e_fail "no title after clicking the replay's game-over screen"
modal_open && e2e_fail "a played-back game asked something at its end"

e2e_game_quit

# ---- what was kept ------------------------------------------------------------------------------
steps=$("$replaycheck" --data "$build/data.vtd" "$E2E_DIR/first.rrp" | sed -n 's/^steps //p')
[ -n "$steps" ] || e2e_fail "replaycheck could not play first.rrp"
[ "$(setting besttime)" = "$steps" ] ||
    e2e_fail "best time $(setting besttime) in the settings, but the saved game lasts $steps steps"
# The fast-forward runs five steps per tick: the replay took far less than the game.
[ $((replayed * 60 * 2)) -lt "$steps" ] ||
    e2e_fail "the replay of $steps steps took $replayed s with Shift held"
id=$(setting id)
[ "${id:--1}" -ge 0 ] 2>/dev/null || e2e_fail "no ranking id in the settings: $(cat "$E2E_INI")"
[ "$(setting success)" = 1 ] || e2e_fail "the registration is not marked done: $(cat "$E2E_INI")"
[ "$(setting name)" = "$player" ] || e2e_fail "name $(setting name) in the settings"
[ "$(setting serial | wc -c)" -eq 14 ] || e2e_fail "serial $(setting serial) is not a 13-character code"
entry=$(rankctl page 0 | grep "id $id\$")
[ -n "$entry" ] || e2e_fail "no entry with id $id on the ranking's first page: $(rankctl page 0)"
case "$entry" in *"$player"*) ;; *) e2e_fail "the ranking's entry of id $id is not $player: $entry" ;; esac
echo "ok: a game of $steps steps (played in ${played} s, replayed in ${replayed} s with Shift), saved, registered as: $entry"
