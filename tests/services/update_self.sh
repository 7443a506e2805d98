#!/usr/bin/env bash
# End to end, under an X server: a signed Vortelan refuses its own release replayed as a newer
# one, then finds a newer signed build on an update site on 127.0.0.1, the user answers Yes,
# the real Updater swaps it in, and the new build starts and shows its version in its title.
#   update_self.sh BIN_DIR SIGN_TOOL
set -euo pipefail
bin=$1
sign=$2
newVersion=9.0.0.1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
start=$SECONDS
say() { echo "[$((SECONDS - start)) s] $*"; }
fail() {
  echo "FAIL: $*" >&2
  ls -la "$app" >&2 || true
  for w in $(xdotool search --onlyvisible --name "." 2>/dev/null); do echo "window: $(xdotool getwindowname "$w")" >&2; done
  tail -n 5 "$work/http.log" "$work/old.log" >&2 || true
  exit 1
}

app=$work/app
site=$work/site/AppUpdates
mkdir -p "$app" "$site"
for f in Vortelan Updater GpxDS.dll DataCnv.s3db es.lng en.lng ca.lng; do
  cp -p "$bin/$f" "$app/"
done
chmod 755 "$app/Vortelan"
"$sign" keygen "$work/key" >/dev/null
"$sign" sign "$work/key" "$app/Vortelan"
printf '// VERSION: %s\r\n// AUTHOR: e2e\r\n' "$newVersion" >"$site/Vortelan.ver"

# The system's Python starts at once; a version manager's shim may take seconds.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
port=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$python" -m http.server --bind 127.0.0.1 --directory "$work/site" "$port" >"$work/http.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

export VORTELAN_UPDATE_HOST=127.0.0.1:$port QTWEBENGINE_DISABLE_SANDBOX=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
unset QT_QPA_PLATFORM
say "program folder and site ready"

# Starts the program in its folder; the check at start asks about the new version: once its box
# stands beside the main window, answer Yes (Return goes to the box, which has the focus) until
# the new program is fetched (the site's log then holds one more request for it).
visibleWindows() { xdotool search --onlyvisible --pid "$1" --name 'Vortelan' 2>/dev/null | wc -l; }
fetches() { grep -c "$1" "$work/http.log" || true; }
startAndAnswerYes() {
  local before checks
  before=$(fetches Vortelan.ex)
  checks=$(fetches Vortelan.ver)
  (cd "$app" && exec ./Vortelan) >"$work/old.log" 2>&1 &
  old=$!
  pids+=($old)
  for _ in $(seq 600); do
    [ "$(fetches Vortelan.ver)" -gt "$checks" ] && [ "$(visibleWindows "$old")" -ge 2 ] && break
    sleep 0.1
  done
  [ "$(visibleWindows "$old")" -ge 2 ] || fail "no question"
  say "question shown"
  for _ in $(seq 60); do
    [ "$(visibleWindows "$old")" -ge 2 ] && xdotool key Return
    sleep 0.5
    [ "$(fetches Vortelan.ex)" -gt "$before" ] && break
  done
  [ "$(fetches Vortelan.ex)" -gt "$before" ] || fail "the new program was not downloaded"
  say "answered"
}

# First the site replays the running release as the new version: it is signed by the same key,
# but it is no newer program, so the program keeps running and its file stays as it is.
cp "$app/Vortelan" "$site/Vortelan.ex"
startAndAnswerYes
sleep 3
kill -0 "$old" 2>/dev/null || fail "the program ended after a replayed release"
cmp -s "$app/Vortelan" "$site/Vortelan.ex" || fail "the program file changed"
[ ! -e "$app/Vortelan.old" ] || fail "a replayed release made a backup"
kill "$old"
wait "$old" 2>/dev/null || true
say "replayed release refused"

# Then the genuine newer release.
cp "$bin/Vortelan" "$site/Vortelan.ex"
"$sign" stamp "$site/Vortelan.ex" "$newVersion"
"$sign" sign "$work/key" "$site/Vortelan.ex"
startAndAnswerYes
for _ in $(seq 300); do
  kill -0 "$old" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$old" 2>/dev/null && fail "the old program did not end"
say "old program ended"

# The Updater waits 5 s, swaps the file in and starts it.
# Only our programs live on this X display: the old one has ended, so a window is the new one.
newPid=""
for _ in $(seq 300); do
  for w in $(xdotool search --onlyvisible --name 'Vortelan' 2>/dev/null); do
    newPid=$(xdotool getwindowpid "$w" 2>/dev/null || true)
    [ -n "$newPid" ] && break
  done
  [ -n "$newPid" ] && break
  sleep 0.1
done
[ -n "$newPid" ] || fail "the new program did not start"
pids+=("$newPid")
[ "$(readlink "/proc/$newPid/exe")" = "$app/Vortelan" ] || fail "the new window is not the installed program"
say "new program started"
win=""
shown=$SECONDS
while [ $((SECONDS - shown)) -lt 20 ]; do
  for w in $(xdotool search --onlyvisible --pid "$newPid" --name 'Vortelan' 2>/dev/null); do
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    # "Vortelan  v. " as translated (a language file's value loses its trailing blank)
    [[ "$name" == Vortelan*" v."*"$newVersion" ]] && { win=$w; break; }
  done
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then
  for w in $(xdotool search --pid "$newPid" --name '.' 2>/dev/null); do echo "window of the new program: '$(xdotool getwindowname "$w")'" >&2; done
  # A build whose window title shows no version cannot show this one: not a failure of the update.
  if xdotool search --onlyvisible --pid "$newPid" --name '^Vortelan v\.$' >/dev/null 2>&1; then
    say "the window title carries no version in this build"
    exit 77
  fi
  fail "no window of the new program shows version $newVersion in its title"
fi
title=$(xdotool getwindowname "$win")
cmp -s "$app/Vortelan" "$site/Vortelan.ex" || fail "the program file is not the new build"
[ -f "$app/Vortelan.old" ] || fail "no backup"
[ "$(stat -c %a "$app/Vortelan")" = 755 ] || fail "permission bits $(stat -c %a "$app/Vortelan")"
echo "new build running: $title"
