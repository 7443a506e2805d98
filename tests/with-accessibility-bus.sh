#!/usr/bin/env bash
# Runs a command with an accessibility bus of its own, as on a desktop where a screen reader runs:
# a private D-Bus session with the AT-SPI bus launcher in it, and Qt's bridge to it switched on.
#   with-accessibility-bus.sh COMMAND [ARGUMENT...]
set -euo pipefail
launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ] || ! command -v dbus-run-session >/dev/null; then
  echo "with-accessibility-bus.sh: needs dbus-run-session and $launcher" >&2
  exit 1
fi
# shellcheck disable=SC2016 # expanded by the inner shell
exec dbus-run-session -- bash -c '
  "$0" --launch-immediately &
  launcher=$!
  trap "kill $launcher 2>/dev/null || true; wait $launcher 2>/dev/null || true" EXIT
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  status=0
  "$@" || status=$?
  exit "$status"
' "$launcher" "$@"
