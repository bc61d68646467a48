#!/usr/bin/env bash
# dev_panel as a process: an unknown flag ends it with the usage and a non-zero status, the demo
# account it prints signs in over HTTP, its first SOCKS5 server answers an outside address with a
# page naming the host, the path and the server and carries a local `python3 -m http.server`'s
# real bytes, no token reaches its output, and a port in use ends a second one with a message
# naming the port. Skipped (77) without curl.
set -u
panel="$1"
command -v curl >/dev/null || { echo "curl is missing"; exit 77; }
out=$(mktemp -d)
pid=
www=
cleanup() {
  for each in $pid $www; do kill "$each" 2>/dev/null && wait "$each" 2>/dev/null; done
  rm -rf "$out"
}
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

if command -v python3 >/dev/null; then
  mkdir "$out/www" && printf 'real bytes\n' >"$out/www/hello.txt"
  (cd "$out/www" && exec python3 -u -m http.server --bind 127.0.0.1 0) >"$out/www.out" 2>&1 &
  www=$!
  for _ in $(seq 100); do grep -q " port [0-9]" "$out/www.out" && break; sleep 0.1; done
  www_port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$out/www.out" | head -1)
  [ -n "$www_port" ] || fail "python3 -m http.server did not start: $(cat "$out/www.out")"
  got=$(curl -s --max-time 10 --socks5-hostname "127.0.0.1:$socks" "http://127.0.0.1:$www_port/hello.txt")
  [ "$got" = "real bytes" ] || fail "the local http.server's file did not come through the SOCKS5 server: $got"
  # Over IPv6 too, where this machine has it; another IPv6 address keeps the panel's page.
  if [ -e /proc/net/if_inet6 ] && grep -q " lo$" /proc/net/if_inet6; then
    (cd "$out/www" && exec python3 -u -m http.server --bind ::1 0) >"$out/www6.out" 2>&1 &
    www="$www $!"
    for _ in $(seq 100); do grep -q " port [0-9]" "$out/www6.out" && break; sleep 0.1; done
    www6_port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$out/www6.out" | head -1)
    got=$(curl -s --max-time 10 --socks5 "127.0.0.1:$socks" "http://[::1]:$www6_port/hello.txt")
    [ "$got" = "real bytes" ] || fail "the file on [::1] did not come through the SOCKS5 server: $got"
    page=$(curl -s --max-time 10 --socks5 "127.0.0.1:$socks" "http://[2001:db8::1]/")
    case "$page" in *"Carried by: Local SOCKS 1"*) ;; *) fail "an outside IPv6 address was not answered by the panel: $page" ;; esac
  fi
fi

port=${base##*:}
"$panel" --port="$port" --socks-port=0 >"$out/busy.out" 2>&1 && fail "a port in use did not end a second panel"
grep -qF "$port" "$out/busy.out" || { cat "$out/busy.out"; fail "the message does not name port $port"; }
echo "1 passed, 0 failed"
