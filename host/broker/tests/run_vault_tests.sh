#!/usr/bin/env bash
# Runs a command against a real Secret Service: a private D-Bus session bus
# with gnome-keyring unlocked by a test password, in a temporary HOME. The bus
# and the keyring are children of this script, stopped and reaped at the end,
# and the temporary folder is removed.
# With --no-keyring the bus has no Secret Service and cannot start one.
# Usage: run_vault_tests.sh [--no-keyring] <command> [args...]
set -euo pipefail

with_keyring=1
if [ "${1:-}" = "--no-keyring" ]; then
  with_keyring=0
  shift
fi

work=$(mktemp -d)
bus_pid=
keyring_pid=
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$keyring_pid"
  stop "$bus_pid"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
# Without a display nothing can try to prompt or to autolaunch another bus.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# A session bus that activates nothing: the only Secret Service on it is the
# one started below, and nothing else starts behind the script's back.
cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=1 > "$work/bus-address" 2>/dev/null &
bus_pid=$!
for _ in $(seq 100); do
  [ -s "$work/bus-address" ] && break
  kill -0 "$bus_pid" 2>/dev/null || { echo "dbus-daemon did not start" >&2; exit 1; }
  sleep 0.05
done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS

if [ "$with_keyring" = 0 ]; then
  "$@"
  exit $?
fi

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
