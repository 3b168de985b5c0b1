# Shared helpers of the end-to-end scripts: a private X server and a private copy of the game.

e2e_fail() { echo "FAIL: $*" >&2; exit 1; }

# e2e_setup GAME BUILD: copies the game (and its archive, when there is one) into a fresh
# folder, so that the settings file it writes beside itself stays out of the build.
e2e_setup() {
    E2E_DIR=$(mktemp -d /tmp/shizuku-e2e.XXXXXX)
    cp "$1" "$E2E_DIR/shizuku"
    if [ -f "$2/data.vtd" ]; then cp "$2/data.vtd" "$E2E_DIR/"; fi
    E2E_GAME="$E2E_DIR/shizuku"
    E2E_INI="$E2E_DIR/shizuku.ini"
    trap e2e_cleanup EXIT
    # In the sanitizer build, the X, GL and desktop-bus libraries that SDL loads and unloads
    # again leave allocations behind that no suppression can name (their module is gone by the
    # time the report is made). Leaks in the game's own code are the unit tests' to find.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

e2e_start_x() {
    # Xvfb picks a free display number itself and writes it to the given descriptor, so that
    # several test runs at once never race for the same number. Without -noreset the server
    # starts over as soon as its last client leaves (the xdpyinfo below), and a game that
    # connects during that moment finds no display and falls back to none.
    local numberFile="$E2E_DIR/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
    E2E_XVFB=$!
    local i
    for i in $(seq 1 100); do
        if [ -s "$numberFile" ]; then
            export DISPLAY=":$(head -n 1 "$numberFile")"
            if xdpyinfo >/dev/null 2>&1; then return 0; fi
        fi
        sleep 0.1
    done
    e2e_fail "Xvfb did not come up"
}

e2e_cleanup() {
    if [ -n "${E2E_PID:-}" ]; then kill "$E2E_PID" 2>/dev/null || true; fi
    if [ -n "${E2E_XVFB:-}" ]; then kill "$E2E_XVFB" 2>/dev/null || true; wait "$E2E_XVFB" 2>/dev/null || true; fi
    if [ -n "${E2E_DIR:-}" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_DIR"; fi
}

# e2e_wait_window NAME: prints the id of the game's first visible window once its title is NAME.
# (xdotool's --name matching does not cope with the Japanese title, so the class finds the
# window and the title is compared afterwards.)
e2e_wait_window() {
    local i id
    for i in $(seq 1 100); do
        for id in $(xdotool search --onlyvisible --class shizuku 2>/dev/null); do
            if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then echo "$id"; return 0; fi
        done
        sleep 0.1
    done
    return 1
}

# e2e_wait_exit: waits up to 10 s for the game to end and leaves its exit status in E2E_STATUS.
# (Not to be called in a subshell: only this shell can wait for the game.)
e2e_wait_exit() {
    local i
    for i in $(seq 1 100); do
        if ! kill -0 "$E2E_PID" 2>/dev/null; then
            wait "$E2E_PID"; E2E_STATUS=$?; E2E_PID=""; return 0
        fi
        sleep 0.1
    done
    return 1
}

# e2e_wait_stderr TEXT: waits up to 10 s for TEXT in what the game wrote to standard error
# ($E2E_DIR/stderr.txt); false when it has not come by then.
e2e_wait_stderr() {
    local i
    for i in $(seq 1 100); do
        grep -q "$1" "$E2E_DIR/stderr.txt" && return 0
        sleep 0.1
    done
    return 1
}

# e2e_answer_box: presses Return in the game's message boxes (windows without a class, which
# SDL's own boxes are) until the game has ended, for at most 10 s.
e2e_answer_box() {
    local i box
    for i in $(seq 1 50); do
        kill -0 "$E2E_PID" 2>/dev/null || return 0
        box=$(xwininfo -root -children 2>/dev/null | awk '/": \(\)/ {print $1; exit}')
        if [ -n "$box" ]; then
            xdotool windowfocus "$box" 2>/dev/null
            xdotool key Return 2>/dev/null
        fi
        sleep 0.2
    done
}

# e2e_launch_game ARGS...: starts the game on the private X server (stderr in
# $E2E_DIR/stderr.txt) and leaves its pid in E2E_PID.
e2e_launch_game() {
    "$E2E_GAME" "$@" 2>"$E2E_DIR/stderr.txt" &
    E2E_PID=$!
}
