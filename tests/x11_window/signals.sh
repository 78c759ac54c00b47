#!/usr/bin/env bash
# SIGTERM and SIGINT end `quavorine editor` as its window's close does: the state it was asked
# to save is saved, with what was changed in the window, and the command succeeds. Skips
# without a server or xdotool (window_pass.sh).
set -euo pipefail
source "$(dirname "$0")/window_pass.sh"
quavorine=$(realpath "$1")
[ -n "${DISPLAY:-}" ] || cannot signals "needs an X server"
command -v xdotool >/dev/null || cannot signals "needs xdotool"
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export QUAVORINE_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
cd "$work"

for signal in TERM INT; do
  rm -f saved.qvb
  # As from a terminal: the signals reach the command with their default handling.
  env --default-signal=INT,TERM "$quavorine" editor --quit-after 60 --save-state saved.qvb \
    > editor.log 2>&1 &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --limit 1 --name '^Quavorine$') ||
    { echo "signals: the editor window did not appear"; cat editor.log; exit 1; }
  sleep 0.5
  # The panel button: the saved state opens with the top panel.
  xdotool mousemove --window "$wid" 622 12 click 1
  sleep 0.5
  kill -"$signal" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "signals: SIG$signal did not end the command"; exit 1; fi
  status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || { echo "signals: SIG$signal: the command ended with $status"; cat editor.log; exit 1; }
  [ -s saved.qvb ] || { echo "signals: SIG$signal: no state was saved"; cat editor.log; exit 1; }
  grep -q 'saved.qvb: state saved' editor.log || { echo "signals: SIG$signal: not told"; cat editor.log; exit 1; }
  size=$("$quavorine" editor --png reopened.png --state saved.qvb)
  [ "$size" = "reopened.png: 776 x 675" ] ||
    { echo "signals: SIG$signal: the saved state reopens as '$size'"; exit 1; }
done
echo "signals: SIGTERM and SIGINT closed the window and saved its state"
