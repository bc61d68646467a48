#!/usr/bin/env bash
# dev_panel as a process: an unknown flag ends it with the usage and a non-zero status, the demo
# account it prints signs in over HTTP, its first SOCKS5 server answers any address with a page
# naming the host, the path and the server, no token reaches its output, and a port in use ends
# a second one with a message naming the port. Skipped (77) without curl.
set -u
panel="$1"
command -v curl >/dev/null || { echo "curl is missing"; exit 77; }
out=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$out"; }
trap cleanup EXIT
fail() { echo "$1"; echo "--- panel:"; cat "$out/panel.out" 2>/dev/null; exit 1; }

"$panel" --bogus >"$out/bad.out" 2>&1 && fail "an unknown flag did not fail"
grep -q -- "--no-bootstrap" "$out/bad.out" || { cat "$out/bad.out"; fail "no usage for an unknown flag"; }

"$panel" --port=0 --socks-port=0 >"$out/panel.out" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q "^Demo account:" "$out/panel.out" && break; sleep 0.1; done
base=$(sed -n 's|^Local panel: \(http://127\.0\.0\.1:[0-9]*\)/$|\1|p' "$out/panel.out")
email=$(sed -n 's|^Demo account: \(.*\) / .*$|\1|p' "$out/panel.out")
password=$(sed -n 's|^Demo account: .* / \(.*\)$|\1|p' "$out/panel.out")
[ -n "$base" ] && [ -n "$email" ] && [ -n "$password" ] || fail "the panel did not print its address and demo account"

answer=$(curl -s --max-time 10 -X POST -H 'Content-Type: application/json' \
  --data "{\"email\":\"$email\",\"password\":\"$password\"}" "$base/api/v1/passport/auth/login")
token=$(printf %s "$answer" | sed -n 's/.*"auth_data":"\([0-9a-f]*\)".*/\1/p')
[ -n "$token" ] || fail "the demo account did not sign in: $answer"
info=$(curl -s --max-time 10 -H "Authorization: $token" "$base/api/v1/user/info")
case "$info" in *"\"email\":\"$email\""*) ;; *) fail "no user info with the token: $info" ;; esac
grep -qF "$token" "$out/panel.out" && fail "the token reached the output"

socks=$(sed -n 's|^SOCKS5 server: 127\.0\.0\.1:\([0-9]*\) (no login)$|\1|p' "$out/panel.out" | head -1)
[ -n "$socks" ] || fail "the panel did not print a SOCKS5 server without login"
page=$(curl -s --max-time 10 --socks5-hostname "127.0.0.1:$socks" http://example.com/)
case "$page" in *"Host: example.com"*"Path: /"*"Carried by: Local SOCKS 1"*) ;; *) fail "no page from the SOCKS5 server: $page" ;; esac

port=${base##*:}
"$panel" --port="$port" --socks-port=0 >"$out/busy.out" 2>&1 && fail "a port in use did not end a second panel"
grep -qF "$port" "$out/busy.out" || { cat "$out/busy.out"; fail "the message does not name port $port"; }
echo "1 passed, 0 failed"
