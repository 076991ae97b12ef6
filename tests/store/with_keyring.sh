#!/usr/bin/env bash
# Runs a test program inside a private D-Bus session with a fresh, unlocked keyring
# (gnome-keyring's Secret Service), so the access key's keyring path is exercised.
# The keyring's folder is passed on in ORBISK_TEST_KEYRING.
# Usage: with_keyring.sh <program> [arguments...]
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share
unset XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
export ORBISK_TEST_KEYRING=$XDG_DATA_HOME/keyrings
mkdir -p "$ORBISK_TEST_KEYRING"
# A throwaway keyring in a throwaway home: its password protects nothing.
dbus-run-session -- bash -c '
  printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' bash "$@" 2> >(grep -v "Failed to set fd limit" >&2)
