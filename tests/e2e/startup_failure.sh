#!/usr/bin/env bash
# Without any display the game must end with the device error on standard error and a
# non-zero status, without crashing.
set -u
. "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
timeout 20 "$E2E_GAME" >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt"
status=$?
[ "$status" -ne 0 ] || e2e_fail "exit status 0 without a display"
[ "$status" -lt 124 ] || e2e_fail "exit status $status (timeout or crash)"
grep -q "PowerDraw error: " "$E2E_DIR/stderr.txt" || e2e_fail "no device error on stderr: $(cat "$E2E_DIR/stderr.txt")"
echo "ok: status $status, $(head -n 1 "$E2E_DIR/stderr.txt")"
