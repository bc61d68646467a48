#!/usr/bin/env bash
# Deep links given to the program: the first start reads its launching link; a later start with
# a link hands the link to the running client and ends with status 0. No log line carries more
# of a link than its scheme and host.
set -u
app="$1"
. "$(dirname "$0")/isolated_home.sh"

fail() { echo "$1"; echo "--- first start:"; cat "$home/first.out"; exit 1; }

"$app" "sing-box://import-remote-profile?url=https%3A%2F%2Fexample.com%2Fsub%3Ftoken%3Dsecret1&name=Work" \
  >"$home/first.out" 2>&1 &
first=$!
wait_for "bootstrap took" "$home/first.out" || fail "the first start did not come up"
grep -qF "initial payload: [sing-box://import-remote-profile]" "$home/first.out" || fail "the launching link was not read"
grep -qE "\[deep link service\] initialized in [0-9]+ms" "$home/first.out" || fail "the deep link step did not finish"
grep -qF "link was not valid" "$home/first.out" && fail "the launching link was refused"

hand_over() {  # link, expected line in the first start's log
  timeout 20 "$app" "$1" >"$home/later.out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$home/later.out"; fail "the start with $1 ended with $status"; }
  grep -q "handed over to the running client" "$home/later.out" || { cat "$home/later.out"; fail "no hand-over of $1"; }
  grep -q "initializing \[preferences\]" "$home/later.out" && fail "the start with $1 ran start-up"
  wait_for "$2" "$home/first.out" || fail "the running client did not log: $2"
}
hand_over "varcel://install-sub?url=https%3A%2F%2Fexample.com%2Fnext%3Ftoken%3Dsecret2" "url received: [varcel://install-sub]"
grep -qF "link was not valid" "$home/first.out" && fail "a valid link was refused"
hand_over "clash://install-sub?url=https%3A%2F%2Fexample.com%2Fbad%3Ftoken%3Dsecret3" "link was not valid"

kill -0 "$first" 2>/dev/null || fail "the first start is gone"
log=$(find "$home/data" -name app.log | head -1)
grep -q "secret" "$home/first.out" "$log" && fail "a link's query reached the log"
echo "1 passed, 0 failed"
