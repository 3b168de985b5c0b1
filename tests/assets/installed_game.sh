#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed game there under Xvfb: with no
# data.vtd beside it, it must find the archive in ../share/shizuku/, reach the title screen and
# quit normally. Also checks that the icons and the desktop entry land where desktops look.
#   installed_game.sh CMAKE BUILD-DIR
set -u
. "$(dirname "$0")/../e2e/lib.sh"
cmake=$1
build=$2

E2E_DIR=$(mktemp -d /tmp/shizuku-install.XXXXXX)
trap e2e_cleanup EXIT
"$cmake" --install "$build" --prefix "$E2E_DIR" >"$E2E_DIR/install.txt" 2>&1 ||
    e2e_fail "cmake --install failed: $(cat "$E2E_DIR/install.txt")"

for file in bin/shizuku share/shizuku/data.vtd share/icons/hicolor/256x256/apps/shizuku.png \
    share/icons/hicolor/48x48/apps/shizuku.png share/applications/shizuku.desktop; do
    [ -f "$E2E_DIR/$file" ] || e2e_fail "nothing installed at $file"
done
[ -x "$E2E_DIR/bin/shizuku" ] || e2e_fail "the installed game is not executable"
[ ! -e "$E2E_DIR/bin/data.vtd" ] || e2e_fail "data.vtd was installed beside the game"
grep -qx 'Exec=shizuku' "$E2E_DIR/share/applications/shizuku.desktop" || e2e_fail "desktop entry runs something else"
grep -qx 'Icon=shizuku' "$E2E_DIR/share/applications/shizuku.desktop" || e2e_fail "desktop entry names another icon"

e2e_start_x
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# Settings go beside the game when they can; keep any fallback out of the user's home.
export XDG_CONFIG_HOME="$E2E_DIR/config"
# In a sanitizer build the window system's libraries (D-Bus, the GL driver SDL loads and
# unloads) leave buffers behind at exit. They are not the game's and not what this test is
# about; the game's own memory is checked by its unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Started from elsewhere, so that only the path from its own folder can lead it to its data.
(cd / && exec "$E2E_DIR/bin/shizuku" 2>"$E2E_DIR/stderr.txt") &
E2E_PID=$!

win=$(e2e_wait_window "しずく屋敷") || { cat "$E2E_DIR/stderr.txt" >&2; e2e_fail "no window titled しずく屋敷"; }
# A start-up failure shows its box within moments of the window; give it time to.
sleep 2
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the installed game ended by itself: $(cat "$E2E_DIR/stderr.txt")"
grep -qE "(Initialization|PowerDraw|PowerInput) error" "$E2E_DIR/stderr.txt" && e2e_fail "the installed game reported: $(cat "$E2E_DIR/stderr.txt")"
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" ctrl+q
e2e_wait_exit || e2e_fail "the installed game did not end after Ctrl+Q"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS: $(cat "$E2E_DIR/stderr.txt")"

# The other way round: without the installed archive the same start fails, so the start above
# did read share/shizuku/data.vtd.
mv "$E2E_DIR/share/shizuku/data.vtd" "$E2E_DIR/share/shizuku/data.vtd.away"
(cd / && exec "$E2E_DIR/bin/shizuku" 2>"$E2E_DIR/stderr.txt") &
E2E_PID=$!
e2e_wait_stderr "Initialization error: " ||
    e2e_fail "the game started without its archive: $(cat "$E2E_DIR/stderr.txt")"
e2e_answer_box
e2e_wait_exit || e2e_fail "the game did not end after its error box"
echo "ok: the installed game found its data in share/shizuku and quit"
