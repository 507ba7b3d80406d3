#!/usr/bin/env bash
# Starts the Windows build of the window under Wine and Xvfb as a user would,
# with an archive named on its command line, and drives it with the keyboard:
# the title must name the archive, the tree's first folder must show its file
# in the list, and Extract › "Extract selected file(s) to ..." must write that
# file's bytes into the folder typed into the folder dialog. The last screen
# is kept as BUILD/smoke.png.
#   tests/windows/smoke.sh BUILD
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

server=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A Wine server left from the tests, started without a display, would keep
# the window from showing on this one.
wineserver -k 2>/dev/null || true
fail() {
  import -display "$DISPLAY" -window root "$build/smoke.png" 2>/dev/null || true
  echo "smoke: $* (the screen is in $build/smoke.png)" >&2
  exit 1
}
# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds=$1; shift
  for _ in $(seq $((seconds * 4))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  return 1
}

mkdir -p "$work/src/maps" "$work/src/text/english" "$work/out"
printf 'Notes of the smoke test\r\n' >"$work/src/maps/notes.txt"
printf '{100}{}{Hello}\r\n' >"$work/src/text/english/hello.msg"
printf 'readme\r\n' >"$work/src/readme.txt"
archive=$(winepath -w "$work/smoke.dat" 2>/dev/null)
DISPLAY= wine "$build/crateview-cli.exe" create "$archive" >/dev/null
DISPLAY= wine "$build/crateview-cli.exe" add "$archive" --from "$(winepath -w "$work/src" 2>/dev/null)" >/dev/null

# A display of its own.
for number in $(seq 90 120); do
  [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
done
export DISPLAY=:$number
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
wait_for 10 xdpyinfo -display "$DISPLAY" || fail "Xvfb did not start"

(wine "$build/crateview.exe" "$archive" >"$work/window.log" 2>&1 &)
wait_for 90 xdotool search --onlyvisible --name '^smoke\.dat - Crateview$' ||
  fail "no window titled \"smoke.dat - Crateview\""
window=$(xdotool search --onlyvisible --name '^smoke\.dat - Crateview$' | head -1)
sleep 1
xdotool windowfocus --sync "$window"

# The tree has the focus: Down selects its first folder, maps; two tabs pass
# the filter to the list, where the file is selected and extracted.
windows_before=$(xdotool search --onlyvisible --name '' | wc -l)
xdotool key --delay 300 Down Tab Tab ctrl+a shift+x
# The system's folder dialog, which has no title under Wine: a new window.
more_windows() { [ "$(xdotool search --onlyvisible --name '' | wc -l)" -gt "$windows_before" ]; }
wait_for 30 more_windows || fail "Shift+X opened no folder dialog"
sleep 2
xdotool type --delay 20 "$(winepath -w "$work/out" 2>/dev/null)"
xdotool key Return
# Entries keep their folders below the one chosen.
extracted=$work/out/maps/notes.txt
wait_for 30 test -f "$extracted" || fail "nothing was extracted into the folder typed"
cmp -s "$work/src/maps/notes.txt" "$extracted" || fail "the extracted file differs from the archive's"
import -display "$DISPLAY" -window root "$build/smoke.png"
echo "smoke: crateview.exe showed smoke.dat and extracted maps\\notes.txt"
