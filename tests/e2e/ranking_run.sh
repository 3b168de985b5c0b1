#!/usr/bin/env bash
# The online ranking through the real window, against a ranking server of the run's own that
# rankctl has filled with a few hundred players. The player has a ranking id and a best time that
# is not registered yet. On the title the empty can opens the ranking: its pages are turned by 50
# and by 10 either way and by 50 down to the last page, the own page is asked for, the best time
# is sent (the own entry comes up in red) and the scene is left. The about box opens from the help menu. Then,
# with the server stopped (frozen: connected but never answering), the registration and the
# change of name answer with their failure messages, and the ranking gives up after 900 steps
# with its failure text and stays usable. With the server back, the name is changed through the
# menu.
#
#   ranking_run.sh GAME BUILD [RANKING_HOST]
#
# RANKING_HOST is the address the game was built to ask (default 127.0.0.1:8620); the run is
# skipped when something else already listens there. With E2E_SHOTS set, pictures of the ranking
# (the own page) and of the about box are left in that folder.
set -u
here=$(dirname "$0")
. "$here/lib.sh"
. "$here/game_lib.sh"
e2e_setup "$1" "$2"
trap e2e_game_cleanup EXIT
build=$2
e2e_server_start "$build" "${3:-127.0.0.1:8620}"

# ---- the ranking: 305 players, then the player of this run -------------------------------------
names=("しずく" "雨森" "梅雨前線" "Carol" "たらい名人" "傘屋" "ずぶ濡れ太郎" "Rain Man" "押し入れ" "鍋島"
    "ぽつぽつ" "ざあざあ" "Kenji" "水たまり" "ちゃぶ台" "雨宿り" "しとしと" "てるてる坊主" "Mika" "軒下のカエル")
for i in $(seq 1 305); do
    other=$(rankctl newid) || e2e_fail "rankctl newid failed"
    rankctl send "$other" "${names[$((i % ${#names[@]}))]}" $((3000 + i * 97 % 20000)) >/dev/null ||
        e2e_fail "rankctl send failed"
done
id=$(rankctl newid) || e2e_fail "rankctl newid failed"
player="屋根裏の住人"
best=9000 # 2'30"00, somewhere in the middle of the ranking
# The integrity code the game keeps beside a best time: the classic DES crypt(3) of
# "kasa" + time + "oke" + id under a two-character salt.
serial=$(perl -e 'print crypt($ARGV[0], $ARGV[1])' "kasa${best}oke${id}" Qx)
[ ${#serial} -eq 13 ] || e2e_fail "no integrity code from crypt: '$serial'"
printf '[ranking]\nid=%s\nname=%s\nbesttime=%s\nserial=%s\nsuccess=0\n\n[system]\nfullscreen=0\ntutorial=3\n' \
    "$id" "$player" "$best" "$serial" >"$E2E_INI"

e2e_start_x
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
e2e_game_start

# ---- helpers of the ranking scene ----------------------------------------------------------------
# Centres of the buttons: 0 50 up, 1 10 up, 2 own page, 3 10 down, 4 50 down, 5 back, 6 send.
button_x=(190 262 334 406 478 606 606)
button_y=(422 422 422 422 422 438 38)
# An enabled button is brown, a disabled one grey; a hidden one shows the dark room.
button_enabled() { above "$(redness $((button_x[$1] - 20)) $((button_y[$1] + 8)) 40 12)" 0.09; }
# buttons_are PATTERN: seven characters, e (enabled) or - (disabled or hidden), for buttons 0..6;
# ? stands for either.
buttons_are() {
    grab || return 1
    local i seen=""
    for i in 0 1 2 3 4 5 6; do
        if button_enabled "$i"; then seen="${seen}e"; else seen="${seen}-"; fi
    done
    BUTTONS=$seen
    [[ $seen == $1 ]]
}
press_button() {
    click_at "${button_x[$1]}" "${button_y[$1]}"
    # Away from the buttons, so that none of them shows the pointed-at look.
    point 40 300
    sleep 0.3
}
# expect_buttons PATTERN WHAT: waits for a page (or a give-up) to leave the buttons so.
expect_buttons() {
    wait_until 10 buttons_are "$1" || e2e_fail "$2: buttons $BUTTONS, expected $1"
}
# The ten lines of the page, kept as a picture; and the lines written in red (the own entry).
keep_page() { crop "$1" 100 96 440 300; }
same_page() {
    local d
    d=$(compare -metric AE -fuzz 10% "$E2E_DIR/$1.png" "$E2E_DIR/$2.png" null: 2>&1)
    [ "${d%% *}" -le 40 ] 2>/dev/null
}
page_left() {
    keep_page now
    ! same_page "$1" now
}
# turn_page BUTTON FROM TO PATTERN WHAT: presses BUTTON on the page kept as FROM, waits for
# another page with the buttons as PATTERN and keeps it as TO.
turn_page() {
    press_button "$1"
    wait_until 10 page_left "$2" || e2e_fail "$5: the page did not change"
    expect_buttons "$4" "$5"
    keep_page "$3"
}
red_lines() {
    grab
    local i n lines=""
    for i in 0 1 2 3 4 5 6 7 8 9; do
        n=$(convert "$E2E_DIR/screen.png" -crop 440x18+$((X + 120))+$((Y + BAR + 96 + 30 * i)) +repage \
            -fx 'r>0.6 && g<0.3 && b<0.3' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
        [ "${n:-0}" -gt 100 ] && lines="$lines $i"
    done
    echo "${lines# }"
}
# The number of lines of the page (the veiled room under them is never that bright).
text_lines() {
    grab
    local i n count=0
    for i in 0 1 2 3 4 5 6 7 8 9; do
        n=$(convert "$E2E_DIR/screen.png" -crop 440x18+$((X + 100))+$((Y + BAR + 96 + 30 * i)) +repage \
            -fx 'r>0.85 && g>0.85 && b>0.85' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
        [ "${n:-0}" -gt 50 ] && count=$((count + 1))
    done
    echo "$count"
}
# The failure texts stand in the middle of the room, where a page has no text at all.
failure_text_shown() {
    above "$(convert "$E2E_DIR/screen.png" -crop 260x20+$((X + 185))+$((Y + BAR + 224)) +repage \
        -format '%[fx:mean]' info: 2>/dev/null)" 0.2
}
open_ranking() {
    wait_until 10 on_title || e2e_fail "no title"
    sleep 1
    drag 200 290 506 420
    wait_until 10 in_ranking || e2e_fail "no ranking scene within 10 s of putting the can under the title's leak"
    point 40 300
}

# ---- pages ---------------------------------------------------------------------------------------
open_ranking
# The top page: nothing above it, the own entry not on it, the send button offered.
expect_buttons "--eeeee" "the top page"
[ -z "$(red_lines)" ] || e2e_fail "a red line on the top page, which does not hold the player"
[ "$(text_lines)" -eq 10 ] || e2e_fail "the top page has $(text_lines) lines"
keep_page top
turn_page 4 top page51 "eeeeeee" "50 places down"
turn_page 3 page51 page61 "eeeeeee" "10 places down"
turn_page 1 page61 back51 "eeeeeee" "10 places up"
same_page page51 back51 || e2e_fail "10 places up does not come back to the page 10 places down came from"
turn_page 0 back51 page1 "--eeeee" "50 places up"
same_page top page1 || e2e_fail "50 places up from place 51 is not the top page"
# Down by 50 to the last page, with the last five of the 305 players and nothing below.
last=page1
for i in $(seq 1 8); do
    turn_page 4 "$last" "down$i" "eee??ee" "50 places down"
    last="down$i"
    buttons_are "eee--ee" && break
done
buttons_are "eee--ee" || e2e_fail "no last page after paging down by 50: buttons $BUTTONS"
[ "$(text_lines)" -eq 5 ] || e2e_fail "the last page has $(text_lines) lines, expected 5"
# The player has no entry yet: the own page is the top page.
turn_page 2 "$last" own_before "--eeeee" "the own page before sending"
same_page top own_before || e2e_fail "the own page of a player without an entry is not the top page"

# ---- sending the best time -----------------------------------------------------------------------
press_button 6
# The page around the new entry follows by itself: the own entry in red, the own-page and send
# buttons gone.
expect_buttons "ee-eee-" "after sending"
lines=$(red_lines)
[ "$(echo "$lines" | wc -w)" -eq 1 ] || e2e_fail "red lines after sending: '$lines', expected one"
entry=$(rankctl around "$id" | grep "id $id\$")
case "$entry" in *"$player"*"2'30\"00"*) ;; *) e2e_fail "the server's entry of id $id: '$entry'" ;; esac
point 600 330
sleep 0.3
shot ranking
press_button 5
wait_until 10 on_title || e2e_fail "no title after leaving the ranking"

# ---- the about box -------------------------------------------------------------------------------
menu_command "$MENU_HELP" 0
wait_until 5 modal_open || e2e_fail "no about box from the help menu"
sleep 0.5
shot about
click_at 320 240
no_modal() { ! modal_open; }
wait_until 5 no_modal || e2e_fail "the about box did not close with a click on its picture"

# ---- the server stopped --------------------------------------------------------------------------
# Frozen rather than ended, so that it keeps the address: the game's requests get connected and
# then no answer, and each has to give up by itself (within the client's 15 s) without the window
# hanging for good.
e2e_server_freeze
# The registration: a message after the time-out.
since=$(date +%s)
menu_command "$MENU_OPTIONS" 0
wait_until 30 modal_open || e2e_fail "no message within 30 s of the registration command without a server"
registration_gave_up=$(($(date +%s) - since))
slow_key Return
wait_until 5 no_modal || e2e_fail "the registration's message did not close"
# The change of name: the box (its present name accepted unchanged), then a message after the
# time-out.
menu_command "$MENU_OPTIONS" 1
wait_until 5 modal_open || e2e_fail "no name box from the change-of-name command"
sleep 0.3
since=$(date +%s)
slow_key Return
sleep 0.5
wait_until 30 modal_open || e2e_fail "no message within 30 s of changing the name without a server"
rename_gave_up=$(($(date +%s) - since))
slow_key Return
wait_until 5 no_modal || e2e_fail "the change of name's message did not close"
on_title || e2e_fail "the title is gone after the failed commands"

# The ranking waits 900 steps (15 s), then says that it failed and offers the upward, own-page
# and back buttons again.
open_ranking
asked=$(date +%s)
expect_buttons "-------" "while waiting for the page"
# (buttons_are grabs the screen that failure_text_shown reads.)
failed_page() { buttons_are "eee--e-" && failure_text_shown; }
wait_until 40 failed_page || e2e_fail "no failure text and buttons within 40 s without a server: buttons $BUTTONS"
waited=$(($(date +%s) - asked))
[ "$waited" -ge 13 ] || e2e_fail "the ranking gave up after $waited s, before 900 steps"
# Still usable: another page is asked for, and the back button leaves at once, although that
# request is still waiting for the server.
press_button 1
expect_buttons "-----e-" "asking again"
since=$(date +%s)
press_button 5
wait_until 10 on_title || e2e_fail "no title within 10 s of leaving the waiting ranking"
left_after=$(($(date +%s) - since))

# ---- the server back: the change of name ---------------------------------------------------------
e2e_server_stop
e2e_server_resume
menu_command "$MENU_OPTIONS" 1
wait_until 5 modal_open || e2e_fail "no name box from the change-of-name command"
sleep 0.3
# The box holds the present name, selected: End keeps it, and the typed text goes after it.
slow_key End
slow_type "2"
newname="${player}2"
slow_key Return
renamed() { rankctl around "$id" | grep "id $id\$" | grep -q "$newname"; }
wait_until 20 renamed || e2e_fail "the server did not get the new name: $(rankctl around "$id" | grep "id $id\$")"
sleep 0.5
modal_open || e2e_fail "no message after changing the name"
slow_key Return
wait_until 5 no_modal || e2e_fail "the change of name's message did not close"

e2e_game_quit
[ "$(setting name)" = "$newname" ] || e2e_fail "name $(setting name) in the settings"
[ "$(setting id)" = "$id" ] || e2e_fail "id $(setting id) in the settings, expected $id"
[ "$(setting besttime)" = "$best" ] || e2e_fail "best time $(setting besttime) in the settings"
[ "$(setting success)" = 1 ] || e2e_fail "the registration is not marked done: $(cat "$E2E_INI")"
echo "ok: paged, sent ($entry), renamed to $newname; with the server frozen the registration gave up after" \
    "$registration_gave_up s, the change of name after $rename_gave_up s, the ranking after $waited s, and" \
    "leaving it took $left_after s"
