#!/usr/bin/env bash
# Starts the game from a build folder, with a local ranking server for it.
#
#   scripts/run-game.sh [BUILD]
#
# When nothing listens on the ranking server's default address (127.0.0.1:8620) yet, the build's
# ranking-server is started there in the background, with its database ranking.db in
# $XDG_DATA_HOME/shizuku/ (default ~/.local/share/shizuku/) and its access log ranking-server.log
# beside it. The server outlives the game, so the next start finds it running; stop it with kill.
set -euo pipefail
build=${1:-build}
host=127.0.0.1
port=8620

listening() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

if [ -x "$build/ranking-server" ] && ! listening; then
    data_home=${XDG_DATA_HOME:-}
    # A relative XDG_DATA_HOME is to be ignored, like an unset one.
    [[ $data_home == /* ]] || data_home=$HOME/.local/share
    data=$data_home/shizuku
    mkdir -p "$data"
    # A session of its own: a Ctrl+C meant for the game does not stop the server.
    setsid "$build/ranking-server" --listen "$host:$port" --db "$data/ranking.db" \
        </dev/null >/dev/null 2>>"$data/ranking-server.log" &
    # The first request may come soon after the title appears: give the server a moment.
    for _ in $(seq 50); do
        listening && break
        sleep 0.1
    done
fi
exec "$build/shizuku"
