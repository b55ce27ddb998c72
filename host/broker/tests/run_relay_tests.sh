#!/usr/bin/env bash
# Runs the relay's network tests: makes a test authority and server
# certificates with openssl in a temporary folder, starts the loopback HTTPS
# server, runs the tests, and stops the server and removes the folder.
# Usage: run_relay_tests.sh <test binary> <server script> [test args...]
set -euo pipefail
binary=$1 server=$2
shift 2

work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# make_authority <name>: a self-signed CA; make_server <name> <ca>: a server
# certificate for every name under the test domain, signed by <ca>.
make_authority() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=$1 test authority" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" -keyout "$work/$1.key" -out "$work/$1.crt" 2>/dev/null
}
make_server() {
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=api.relay-test.test" \
    -keyout "$work/$1.key" -out "$work/$1.csr" 2>/dev/null
  printf 'subjectAltName=DNS:*.relay-test.test,DNS:relay-test.test\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
    > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$2.crt" -CAkey "$work/$2.key" -CAcreateserial -days 2 \
    -extfile "$work/$1.ext" -out "$work/$1.crt" 2>/dev/null
}
make_authority ca
make_authority rogue-ca
make_server server ca
make_server rogue-server rogue-ca

node "$server" "$work" > "$work/ports.json" &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$work/ports.json" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "test server did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/ports.json" ] || { echo "test server did not report its ports" >&2; exit 1; }

ports=$(cat "$work/ports.json")
RELAY_TEST_CA="$work/ca.crt" \
RELAY_TEST_PORT=$(node -e "console.log(JSON.parse(process.argv[1]).trusted)" "$ports") \
RELAY_TEST_ROGUE_PORT=$(node -e "console.log(JSON.parse(process.argv[1]).untrusted)" "$ports") \
  "$binary" "$@"
