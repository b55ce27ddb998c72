#!/usr/bin/env bash
# Runs the vault's tests against a real Secret Service: a private D-Bus
# session with gnome-keyring unlocked by a test password, in a temporary HOME.
# Everything it starts ends with it, and the folder is removed.
# Usage: run_vault_tests.sh <test binary> [test args...]
set -euo pipefail

if [ "${1:-}" != "--inside-session" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
  chmod 700 "$work/runtime"
  # A display would let the bus or the keyring try to prompt or autolaunch.
  env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
    dbus-run-session -- "$0" --inside-session "$@"
  exit $?
fi
shift

keyring_pid=
cleanup() {
  if [ -n "$keyring_pid" ]; then kill "$keyring_pid" 2>/dev/null || true; wait "$keyring_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

printf 'vault-test-password' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!

owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do
  owned && break
  kill -0 "$keyring_pid" 2>/dev/null || { echo "gnome-keyring-daemon did not start" >&2; exit 1; }
  sleep 0.1
done
owned || { echo "no Secret Service on the test bus" >&2; exit 1; }

"$@"
