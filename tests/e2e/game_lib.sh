# Helpers of the end-to-end runs that play whole games: the game's window and its picture, slow
# mouse and keyboard input, what is on the screen, and a ranking server of the run's own.
# Sourced after lib.sh and e2e_setup.

# e2e_skip REASON: the run cannot take place on this machine; CTest reports it as skipped.
e2e_skip() {
    echo "SKIP: $*"
    exit 77
}

# ---- the game ----------------------------------------------------------------------------------

# e2e_game_start: starts the copied game (beside its settings file) and waits for its window;
# sets E2E_PID, WIN, X, Y (the window's place on the screen) and BAR (the menu bar's height).
e2e_game_start() {
    (cd "$E2E_DIR" && exec "$E2E_GAME") 2>>"$E2E_DIR/stderr.txt" &
    E2E_PID=$!
    WIN=$(e2e_wait_window "しずく屋敷") || { cat "$E2E_DIR/stderr.txt" >&2; e2e_fail "no window titled しずく屋敷"; }
    local WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    BAR=$((HEIGHT - 480))
    [ "$BAR" -gt 0 ] || e2e_fail "window height $HEIGHT leaves no menu bar above the picture"
    # Keys go to the window that has the focus; there is no window manager to give it.
    xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
}

e2e_game_alive() { kill -0 "$E2E_PID" 2>/dev/null; }

# e2e_game_quit: ends the game with Ctrl+Q, as a player would; it must go with status 0.
e2e_game_quit() {
    xdotool keydown ctrl
    slow_key q
    xdotool keyup ctrl
    e2e_wait_exit || e2e_fail "the game did not end after Ctrl+Q"
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
}

# setting KEY: the value of KEY (any case) in the settings file the game wrote beside itself.
setting() { sed -n "s/^$1=//Ip" "$E2E_INI" | tr -d '\r'; }

# The game looks at the mouse and the keys once per step (ImGui once per frame), so every press
# is held for a few steps: a press and a release inside one step would be seen as nothing.
point() { xdotool mousemove --window "$WIN" "$1" $(($2 + BAR)); }
slow_click() {
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    # The release, too, must be seen where it happened before the pointer moves on.
    sleep 0.1
}
click_at() {
    point "$1" "$2"
    sleep 0.2
    slow_click
}
slow_key() {
    xdotool keydown "$1"
    sleep 0.12
    xdotool keyup "$1"
}
# Text through SDL's text input, ASCII only: xdotool types a character outside the keyboard map
# by binding it to a spare key for that one keystroke, and whether the game reads the binding
# before it is taken back is a race it loses now and then. Japanese names come from the ranking
# filled by rankctl and from the text the game puts into its boxes.
slow_type() {
    ! printf '%s' "$1" | LC_ALL=C grep -q '[^ -~]' || e2e_fail "slow_type types ASCII only: $1"
    xdotool type --delay 100 "$1"
}

# drag X1 Y1 X2 Y2: takes what is at (X1, Y1) of the picture and puts it down at (X2, Y2).
drag() {
    point "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    local i
    for i in 1 2 3 4; do
        point $(($1 + ($3 - $1) * i / 4)) $(($2 + ($4 - $2) * i / 4))
        sleep 0.15
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
}

# menu_command MENU_X ROW: opens the menu whose caption is at MENU_X on the menu bar and chooses
# its item ROW (0 = first). The drop-down's rows are as high as the bar.
menu_command() {
    xdotool mousemove --window "$WIN" "$1" $((BAR / 2))
    sleep 0.3
    slow_click
    sleep 0.5
    local y=$((BAR + BAR / 2 + 4 + BAR * $2))
    # The drop-down is white (grey where its text runs) over the dark ceiling of the picture.
    local b
    b=$(import -window root -crop 16x8+$((X + $1 - 8))+$((Y + y - 4)) +repage -format '%[fx:mean]' info: 2>/dev/null)
    above "$b" 0.5 || e2e_fail "the menu at x $1 did not open (brightness $b)"
    xdotool mousemove --window "$WIN" "$1" "$y"
    sleep 0.3
    slow_click
    sleep 0.3
}
MENU_OPTIONS=165 # オプション(O): ベストタイムの登録, 名前の変更
MENU_HELP=270    # ヘルプ(H): しずく屋敷について

# ---- what the picture shows --------------------------------------------------------------------

# grab: one picture of the whole screen, which the queries below read until the next grab.
grab() { import -window root "$E2E_DIR/screen.png" 2>/dev/null; }
# brightness X Y: mean brightness (0..1) of a 16×16 square centred on (X, Y) of the game picture.
brightness() {
    convert "$E2E_DIR/screen.png" -crop 16x16+$((X + $1 - 8))+$((Y + BAR + $2 - 8)) +repage \
        -format '%[fx:mean]' info: 2>/dev/null
}
# redness X Y W H: mean red minus mean blue of a rectangle of the game picture.
redness() {
    convert "$E2E_DIR/screen.png" -crop "$3x$4+$((X + $1))+$((Y + BAR + $2))" +repage \
        -format '%[fx:mean.r-mean.b]' info: 2>/dev/null
}
above() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v != "" && v > t) }'; }
below() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v != "" && v < t) }'; }

# Each of these grabs the screen itself.
# The title's hanging scroll stands where the game has its dark shelf wall.
on_title() { grab && above "$(brightness 50 130)" 0.5; }
# The game's clock face; the title has the night outside there, the ranking darkens it.
in_game() { grab && above "$(brightness 482 148)" 0.5; }
# The first hint's speech bubble covers the dark ceiling at the top left.
first_hint_shown() { grab && above "$(brightness 20 60)" 0.6; }
# The neighbour's speech bubble at the top right has slid all the way up.
game_over_shown() { grab && above "$(brightness 590 20)" 0.8; }
# The gold crown beside the ranking's heading.
in_ranking() { grab && above "$(redness 172 44 12 8)" 0.4; }
# An open modal window dims everything behind it, the menu bar too.
modal_open() {
    grab || return 1
    local b
    b=$(convert "$E2E_DIR/screen.png" -crop 16x8+$((X + 600))+$((Y + BAR / 2 - 4)) +repage -format '%[fx:mean]' info: 2>/dev/null)
    below "$b" 0.75
}

# wait_until SECONDS CONDITION...: polls CONDITION until it holds; false after SECONDS.
wait_until() {
    local limit=$(($(date +%s) + $1))
    shift
    while :; do
        e2e_game_alive || e2e_fail "the game ended unexpectedly: $(tail -n 5 "$E2E_DIR/stderr.txt")"
        "$@" && return 0
        [ "$(date +%s)" -lt "$limit" ] || return 1
        sleep 0.2
    done
}

# shot NAME: with E2E_SHOTS set, keeps the 640×480 picture (without the menu bar) as NAME.png there.
shot() {
    [ -n "${E2E_SHOTS:-}" ] || return 0
    mkdir -p "$E2E_SHOTS"
    import -window root -crop 640x480+$X+$((Y + BAR)) +repage "$E2E_SHOTS/$1.png"
}

# crop NAME X Y W H: keeps a rectangle of the picture as it is now, for comparing later.
crop() {
    import -window root -crop "$4x$5+$((X + $2))+$((Y + BAR + $3))" +repage "$E2E_DIR/$1.png"
}

# ---- a ranking server of the run's own -----------------------------------------------------------

# e2e_server_start BUILD HOST:PORT: starts the build's ranking-server on the address the game was
# built to ask (with an empty database in the run's folder). The game takes no address at run
# time, so when something else already listens there the run cannot take place: skipped.
e2e_server_start() {
    E2E_SERVER_BIN="$1/ranking-server"
    E2E_RANKCTL="$1/rankctl"
    E2E_HOST="$2"
    E2E_URL="http://$2/ziriv/cgi-bin/drippen/ranking.cgi"
    [ -x "$E2E_SERVER_BIN" ] && [ -x "$E2E_RANKCTL" ] || e2e_skip "ranking-server or rankctl is not built in $1"
    case "$E2E_HOST" in
    127.*:* | localhost:*) ;;
    *) e2e_skip "the game asks its ranking at $E2E_HOST, which is no loopback address this run can serve" ;;
    esac
    e2e_server_listening && e2e_skip "something already listens on $E2E_HOST (a ranking server of make run?); this run needs its own server there"
    e2e_server_resume
}

e2e_server_listening() {
    local host=${E2E_HOST%:*} port=${E2E_HOST##*:}
    [ "$host" = localhost ] && host=127.0.0.1
    (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null
}

# Starts the server (again) on the same database.
e2e_server_resume() {
    "$E2E_SERVER_BIN" --listen "$E2E_HOST" --db "$E2E_DIR/ranking.db" </dev/null >/dev/null \
        2>>"$E2E_DIR/server.txt" &
    E2E_SERVER=$!
    local i
    for i in $(seq 1 50); do
        if ! kill -0 "$E2E_SERVER" 2>/dev/null; then
            E2E_SERVER=""
            # Someone took the address between the look and the start.
            e2e_server_listening && e2e_skip "something else began to listen on $E2E_HOST"
            e2e_fail "ranking-server did not start: $(cat "$E2E_DIR/server.txt")"
        fi
        e2e_server_listening && return 0
        sleep 0.1
    done
    e2e_fail "ranking-server does not listen on $E2E_HOST"
}

# Stops the server without ending it: it keeps its address, so that no other run can take it,
# but answers nothing, and every request to it has to give up by itself.
e2e_server_freeze() { kill -STOP "$E2E_SERVER"; }

e2e_server_stop() {
    [ -n "${E2E_SERVER:-}" ] || return 0
    kill "$E2E_SERVER" 2>/dev/null
    # A frozen server sees the request to end only when it runs again.
    kill -CONT "$E2E_SERVER" 2>/dev/null
    wait "$E2E_SERVER" 2>/dev/null
    E2E_SERVER=""
}

rankctl() { "$E2E_RANKCTL" --url "$E2E_URL" "$@"; }

e2e_game_cleanup() {
    e2e_server_stop
    e2e_cleanup
}
