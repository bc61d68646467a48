#!/usr/bin/env bash
# Two starts with one home: the second hands over to the first and ends with status 0, and
# the first keeps running with its log intact. A stored "enable_analytics" of the wrong kind
# reads as its default, with a warning: start-up goes on.
set -u
app="$1"
. "$(dirname "$0")/isolated_home.sh"

mkdir -p "$home/config/Varcel"
printf '{"enable_analytics": "yes"}\n' >"$home/config/Varcel/preferences.json"
"$app" >"$home/first.out" 2>&1 &
first=$!
wait_for "bootstrap took" "$home/first.out" || { echo "the first start did not come up"; cat "$home/first.out"; exit 1; }
grep -qF "error getting preference[enable_analytics]" "$home/first.out" || { echo "no warning for the mistyped preference"; cat "$home/first.out"; exit 1; }
log=$(find "$home/data" -name app.log | head -1)
lines_before=$(wc -l <"$log")

timeout 20 "$app" >"$home/second.out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "the second start ended with $status"; cat "$home/second.out"; exit 1; }
grep -q "handed over to the running client" "$home/second.out" || { echo "no hand-over"; cat "$home/second.out"; exit 1; }
kill -0 "$first" 2>/dev/null || { echo "the first start is gone"; exit 1; }
[ "$(wc -l <"$log")" -ge "$lines_before" ] || { echo "the second start emptied the first one's app.log"; exit 1; }
grep -q "initializing \[preferences\]" "$home/second.out" && { echo "the second start ran start-up"; exit 1; }
echo "1 passed, 0 failed"
