#!/usr/bin/env bash
# A missing or broken data.vtd stops start-up with "Initialization error: " and the engine's text
# for the failing load, shown in a message box and on standard error; the program then ends with a
# non-zero status.
set -u
. "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"
e2e_start_x
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

# run_case DESCRIPTION EXPECTED-TEXT: starts the game as the folder is now and answers its box.
run_case() {
    : >"$E2E_DIR/stderr.txt"
    e2e_launch_game
    e2e_wait_stderr "Initialization error: "
    grep -qF "Initialization error: $2" "$E2E_DIR/stderr.txt" ||
        e2e_fail "$1: expected 'Initialization error: $2', got: $(cat "$E2E_DIR/stderr.txt")"
    # The message box waits for its OK: focus it and press Return until the game has gone.
    e2e_answer_box
    e2e_wait_exit || e2e_fail "$1: the game did not end after its error box"
    [ "$E2E_STATUS" -ne 0 ] || e2e_fail "$1: exit status 0 after a failed start"
    [ "$E2E_STATUS" -lt 128 ] || e2e_fail "$1: the game crashed (status $E2E_STATUS)"
    echo "ok: $1 ($(grep 'Initialization error' "$E2E_DIR/stderr.txt"))"
}

rm -f "$E2E_DIR/data.vtd"
run_case "missing archive" "Error reading from disk"

head -c 4096 /dev/urandom >"$E2E_DIR/data.vtd"
run_case "archive of random bytes" "Invalid VTDb signature"
