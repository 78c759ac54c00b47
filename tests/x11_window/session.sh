#!/usr/bin/env bash
# A person's session with the editor window, scripted: `quavorine editor` is found on the X
# server with xdotool, clicked, photographed with xwd, and the photograph is compared with what
# `quavorine editor --png` draws after the same clicks. Closing the window saves the state,
# which reopens on the same page. Skips without a server or the tools (window_pass.sh).
set -euo pipefail
source "$(dirname "$0")/window_pass.sh"
quavorine=$(realpath "$1")
[ -n "${DISPLAY:-}" ] || cannot session "needs an X server"
for tool in xdotool xwd convert compare; do
  command -v "$tool" >/dev/null || cannot session "needs $tool"
done
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# No user's preferences or data reach the session.
export QUAVORINE_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
cd "$work"

"$quavorine" editor --quit-after 60 --save-state saved.qvb > editor.log 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --limit 1 --name '^Quavorine$') ||
  { echo "session: the editor window did not appear"; cat editor.log; exit 1; }
sleep 0.5
# The panel button, then the LFO 2 tab below the panel.
xdotool mousemove --window "$wid" 622 12 click 1
sleep 0.5
xdotool mousemove --window "$wid" 24 282 click 1
sleep 0.5
xwd -id "$wid" -silent > shot.xwd
convert shot.xwd shot.png
"$quavorine" editor --png ref.png --click 622,12 --click 24,282 > /dev/null
differing=$(compare -metric AE shot.png ref.png null: 2>&1 || true)
if [ "$differing" != 0 ]; then
  echo "session: the window and the picture differ in $differing pixels"
  exit 1
fi

# The pointer leaves the editor, as it does before a person closes the window.
xdotool mousemove --window "$wid" 400 -40 2>/dev/null || xdotool mousemove 1200 1000
sleep 0.5
xwd -id "$wid" -silent > away.xwd
convert away.xwd away.png

# The window manager's close (the window goes): the command saves the state and ends.
xdotool windowclose "$wid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "session: the command did not end with its window"; exit 1; fi
wait "$pid" || { echo "session: the command failed:"; cat editor.log; exit 1; }
pid=
[ -s saved.qvb ] || { echo "session: no state was saved"; cat editor.log; exit 1; }
"$quavorine" editor --png reopened.png --state saved.qvb > /dev/null
differing=$(compare -metric AE away.png reopened.png null: 2>&1 || true)
[ "$differing" = 0 ] || { echo "session: the saved state reopens differently ($differing pixels)"; exit 1; }
echo "session: the window matched its picture and its saved state reopened the same"
