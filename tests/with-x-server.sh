#!/usr/bin/env bash
# Runs a command on an X server of its own, as `xvfb-run -a` does, but safe when several start at
# the same moment (xvfb-run -a lets them all pick one display, and after ten clashes runs the
# command with no server at all): here Xvfb picks a free display itself (-displayfd).
#   with-x-server.sh "XVFB ARGUMENTS" COMMAND [ARGUMENT...]
set -euo pipefail
server_args=$1
shift

work=$(mktemp -d)
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT

mkfifo "$work/display"
# shellcheck disable=SC2086 # the server's arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$work/display" 2>"$work/server.log" &
server=$!
display=
read -r display <"$work/display" || true
if [ -z "$display" ]; then
  echo "with-x-server.sh: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
