#!/usr/bin/env bash
# Deep links given to the program: the first start reads its launching link; a later start with
# a link hands the link to the running client and ends with status 0. Each valid link imports
# the subscription it carries (served here on 127.0.0.1), whatever page is shown. No log line
# carries more of a link than its scheme and host.
set -u
app="$1"
command -v python3 >/dev/null || { echo "SKIP: python3 serves the subscriptions"; exit 77; }
. "$(dirname "$0")/isolated_home.sh"

fail() { echo "$1"; echo "--- first start:"; cat "$home/first.out"; exit 1; }

# The subscriptions: one share link each, served whatever the query.
mkdir -p "$home/www"
printf 'socks5://127.0.0.1:1080#Tokyo\n' >"$home/www/sub"
printf 'socks5://127.0.0.1:1081#Osaka\n' >"$home/www/next"
python3 -m http.server --bind 127.0.0.1 --directory "$home/www" 0 >"$home/www.out" 2>&1 &
www=$!
trap 'kill "${first:-}" "$www" 2>/dev/null; rm -rf "$home"' EXIT
wait_for "Serving HTTP" "$home/www.out" || { cat "$home/www.out"; echo "the subscription server did not start"; exit 1; }
port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$home/www.out" | head -1)
sub() { echo "http%3A%2F%2F127.0.0.1%3A$port%2F$1%3Ftoken%3D$2"; }

"$app" "sing-box://import-remote-profile?url=$(sub sub secret1)&name=Work" >"$home/first.out" 2>&1 &
first=$!
wait_for "bootstrap took" "$home/first.out" || fail "the first start did not come up"
grep -qF "initial payload: [sing-box://import-remote-profile]" "$home/first.out" || fail "the launching link was not read"
grep -qE "\[deep link service\] initialized in [0-9]+ms" "$home/first.out" || fail "the deep link step did not finish"
grep -qF "link was not valid" "$home/first.out" && fail "the launching link was refused"
wait_for "successfully added profile" "$home/first.out" || fail "the launching link imported nothing"

hand_over() {  # link, expected line in the first start's log
  timeout 20 "$app" "$1" >"$home/later.out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$home/later.out"; fail "the start with $1 ended with $status"; }
  grep -q "handed over to the running client" "$home/later.out" || { cat "$home/later.out"; fail "no hand-over of $1"; }
  grep -q "initializing \[preferences\]" "$home/later.out" && fail "the start with $1 ran start-up"
  wait_for "$2" "$home/first.out" || fail "the running client did not log: $2"
}
hand_over "varcel://install-sub?url=$(sub next secret2)" "url received: [varcel://install-sub]"
grep -qF "link was not valid" "$home/first.out" && fail "a valid link was refused"
for _ in $(seq 100); do
  [ "$(grep -c "successfully added profile" "$home/first.out")" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -c "successfully added profile" "$home/first.out")" -eq 2 ] || fail "the handed-over link imported nothing"
grep -q "GET /next?token=secret2" "$home/www.out" || fail "the handed-over link's subscription was not fetched"
hand_over "clash://install-sub?url=$(sub bad secret3)" "link was not valid"

kill -0 "$first" 2>/dev/null || fail "the first start is gone"
log=$(find "$home/data" -name app.log | head -1)
grep -q "secret" "$home/first.out" "$log" && fail "a link's query reached the log"
echo "1 passed, 0 failed"
