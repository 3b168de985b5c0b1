#!/bin/sh
# A game played by replaycheck's scripted player, saved, and played back by replaycheck: the same
# steps survived, the same time text, the same digest. Files it cannot play end with the game's
# own message and a failure status.
set -u
replaycheck=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$replaycheck" --autoplay 20240704 --minutes 3 --wait 9 --out "$dir/game" >"$dir/live.txt" \
  || fail "autoplay: $(cat "$dir/live.txt")"
[ -f "$dir/game.rrp" ] || fail "the replay was not saved as game.rrp"
"$replaycheck" "$dir/game.rrp" >"$dir/replay.txt" || fail "replay: $(cat "$dir/replay.txt")"
cat "$dir/live.txt" "$dir/replay.txt"
for key in steps time digest; do
  live=$(grep "^$key " "$dir/live.txt")
  replay=$(grep "^$key " "$dir/replay.txt")
  [ -n "$live" ] || fail "no $key line"
  [ "$live" = "$replay" ] || fail "live '$live' but replay '$replay'"
done

expect_refusal() { # file, message
  if "$replaycheck" "$1" >"$dir/out.txt" 2>"$dir/err.txt"; then
    fail "$1 was played"
  fi
  grep -qF "$2" "$dir/err.txt" || fail "$1: '$(cat "$dir/err.txt")' does not say '$2'"
}
printf 'RAIX0001seed' >"$dir/magic.rrp"
expect_refusal "$dir/magic.rrp" "リプレイデータが不正です。"
printf 'RAIN0002seed' >"$dir/version.rrp"
expect_refusal "$dir/version.rrp" "リプレイデータのバージョンが違います。"
printf 'RAIN0001se' >"$dir/seed.rrp"
expect_refusal "$dir/seed.rrp" "リプレイデータが不正です。"
expect_refusal "$dir/missing.rrp" "ファイル$dir/missing.rrpが存在しません。"
expect_refusal "$dir" "リプレイデータを読み込めませんでした。"
echo "replaycheck round trip: OK"
