#!/usr/bin/env bash
# Load test of the ranking server: requests per second and 99th-percentile latency of the three
# requests the game makes, on a ranking of 100,000 entries, over loopback.
#
#   bench/ranking-load.sh [BUILD] [SECONDS] [CONNECTIONS]
#
# BUILD is the build folder with ranking-server and rankctl (default build), SECONDS the length of
# each run (default 10), CONNECTIONS the open connections wrk keeps (default 8). Needs wrk and
# sqlite3 (Debian packages wrk and sqlite3). The server runs on a free port with a database in a
# scratch folder; nothing else is touched.
#
# The runs: "top" asks for the first page (mode=recv&rank=0), "around" for the page of a random
# id (mode=recv&id=N), "send" stores a time under a random id (GET mode=send with a valid pass,
# made beforehand by rankctl: 1000 different sends, replayed in turn). Latencies are wrk's: mean,
# median and 99th percentile per request; the loop is closed (each connection sends its next
# request when the answer is in), so requests/s is the most the server gave on this machine.
set -euo pipefail
trap 'echo "ranking-load: failed at line $LINENO" >&2' ERR

build=${1:-build}
seconds=${2:-10}
connections=${3:-8}
entries=100000

for tool in wrk sqlite3; do
    command -v "$tool" >/dev/null || { echo "ranking-load: needs $tool (apt-get install $tool)" >&2; exit 1; }
done
server=$build/ranking-server
rankctl=$build/rankctl
[ -x "$server" ] && [ -x "$rankctl" ] || { echo "ranking-load: build ranking-server and rankctl in $build first" >&2; exit 1; }

tmp=$(mktemp -d)
pid=
stop_server() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    fi
}
trap 'stop_server; rm -rf "$tmp"' EXIT

# Starts the server on a free port and sets url to its address.
start_server() {
    # A fresh file each time, so that the address of a server stopped before is never read.
    rm -f "$tmp/out"
    : >"$tmp/out"
    "$server" --listen 127.0.0.1:0 --db "$tmp/ranking.db" >>"$tmp/out" 2>>"$tmp/access.log" &
    pid=$!
    url=
    for _ in $(seq 100); do
        url=$(sed -n 's/.*listening on \(http[^ ]*\) .*/\1/p' "$tmp/out")
        [ -n "$url" ] && return 0
        sleep 0.05
    done
    echo "ranking-load: the server did not start" >&2
    exit 1
}

# The server makes the tables; the entries are filled in directly while it is stopped.
start_server
stop_server
sqlite3 "$tmp/ranking.db" <<SQL
BEGIN;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $entries)
INSERT INTO players(id, created) SELECT x, 0 FROM n;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $entries)
INSERT INTO entries(id, time, seq, name) SELECT x, abs(random()) % 216000, x, 'player' || x FROM n;
COMMIT;
SQL
start_server
origin=${url%%/ziriv/*}
path=${url#"$origin"}
echo "ranking-load: $entries entries, server at $url, $connections connections, ${seconds}s per run"

cat >"$tmp/top.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = "mode=recv&rank=0&num=10"
LUA
cat >"$tmp/around.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
request = function()
    return wrk.format(nil, nil, nil, "mode=recv&id=" .. math.random(1, $entries) .. "&num=10")
end
LUA
{
    echo "local paths = {"
    for i in $(seq 1000); do
        id=$(( (RANDOM * 32768 + RANDOM) % entries + 1 ))
        time=$(( (RANDOM * 32768 + RANDOM) % 216000 ))
        address=$("$rankctl" --url "$url" address "$id" "load$i" "$time")
        echo "  \"${address#"$origin"}\","
    done
    echo "}"
    echo 'local i = 0'
    echo 'request = function() i = i % #paths + 1; return wrk.format("GET", paths[i]) end'
} >"$tmp/send.lua"

# Checks that every kind is answered with 200 before measuring it.
status=$(curl -s -o /dev/null -w '%{http_code}' -d 'mode=recv&rank=0&num=10' "$url")
[ "$status" = 200 ] || { echo "ranking-load: top page answered $status" >&2; exit 1; }
first_send=$(sed -n '2s/^  "\(.*\)",$/\1/p' "$tmp/send.lua")
status=$(curl -s -o /dev/null -w '%{http_code}' "$origin$first_send")
[ "$status" = 200 ] || { echo "ranking-load: send answered $status" >&2; exit 1; }

printf '%-8s %12s %10s %10s %10s %8s\n' request "requests/s" mean p50 p99 errors
for kind in top around send; do
    wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$tmp/$kind.lua" "$origin$path" >"$tmp/$kind.txt"
    rps=$(awk '/^Requests\/sec:/ { print $2 }' "$tmp/$kind.txt")
    mean=$(awk '$1 == "Latency" { print $2; exit }' "$tmp/$kind.txt")
    p50=$(awk '$1 == "50%" { print $2 }' "$tmp/$kind.txt")
    p99=$(awk '$1 == "99%" { print $2 }' "$tmp/$kind.txt")
    # Answers other than 200, and connect, read, write and time-out errors.
    errors=$(awk '/Non-2xx or 3xx responses:/ { n += $NF }
                  /Socket errors:/ { gsub(",", ""); n += $4 + $6 + $8 + $10 }
                  END { print n + 0 }' "$tmp/$kind.txt")
    printf '%-8s %12s %10s %10s %10s %8s\n' "$kind" "$rps" "$mean" "$p50" "$p99" "$errors"
done
echo "ranking-load: $(sqlite3 "$tmp/ranking.db" 'SELECT count(*) FROM entries') entries after the runs"
