#!/usr/bin/env bash
# SIGTERM and SIGINT end `quavorine editor` as its window's close does: the state it was asked
# to save is saved, with what was changed in the window, and the command succeeds. So they do
# while a modal part of the editor is open (a pop-up menu, the typing field, the built-in file
# dialog, an external dialog program): the part ends as its cancel does, an external dialog is
# ended too, and then the window closes. --quit-after's time limit ends them the same way.
# Skips without a server or xdotool (window_pass.sh).
set -euo pipefail
source "$(dirname "$0")/window_pass.sh"
quavorine=$(realpath "$1")
[ -n "${DISPLAY:-}" ] || cannot signals "needs an X server"
for tool in xdotool xwininfo compare; do
  command -v "$tool" >/dev/null || cannot signals "needs $tool"
done
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  [ -s "$work/zenity.pid" ] && kill -KILL "$(cat "$work/zenity.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export QUAVORINE_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
cd "$work"

# An external file dialog that stays open until it is ended, and says it opened.
mkdir bin
cat > bin/zenity <<EOF
#!/bin/sh
echo \$\$ > "$work/zenity.pid"
exec sleep 60
EOF
chmod +x bin/zenity

# Where the editor's controls are (the preset box lies over the top panel when it shows).
bar=12 panel=622 stereo=559 presets=673
name=336,37 load_preset=485,37

fail() {
  echo "signals: $label: $1"
  cat editor.log
  exit 1
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"; sleep 0.5; }
# Waits (a bounded time) until the command given succeeds.
wait_for() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}
# A pop-up window of ours (override-redirect) shows on the screen.
popup_shown() {
  local w
  for w in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' &&
      xwininfo -id "$w" | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
windows_in_editor() { xwininfo -tree -id "$wid" | grep -c '^ *0x'; }
more_windows_in_editor() { [ "$(windows_in_editor)" -gt "$1" ]; }
dialog_program_runs() { [ -s zenity.pid ]; }
# The window has grown by the top panel: the click reached the editor, so the window's loop,
# where the signals are handled, runs.
panel_shown() { xdotool getwindowgeometry "$wid" | grep -q 'Geometry: 776x675'; }
programs() { "$quavorine" info "$@" | sed -n '/^programs of/,$p' | tail -n +2; }
factory_programs=$(programs)

# Each case: the signal (TIME: none, the time limit runs out), then the part that is open when
# it arrives. Every case first shows the top panel, so that the saved state reopens at 776 x 675.
cases=(
  "TERM window"
  "INT window"
  "TERM menu"
  "INT field"
  "TERM builtin-dialog"
  "INT external-dialog"
  "TIME menu"
)
for entry in "${cases[@]}"; do
  read -r signal part <<< "$entry"
  label="SIG$signal during the $part"
  limit=60 waits=100
  [ "$signal" = TIME ] && label="the time limit during the $part" limit=8 waits=200
  rm -f saved.qvb zenity.pid
  dialog=builtin
  [ "$part" = external-dialog ] && dialog=zenity
  # As from a terminal: the signals reach the command with their default handling.
  env --default-signal=INT,TERM PATH="$work/bin:$PATH" QUAVORINE_FILE_DIALOG=$dialog \
    "$quavorine" editor --quit-after $limit --save-state saved.qvb > editor.log 2>&1 &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --limit 1 --name '^Quavorine$') ||
    fail "the editor window did not appear"
  sleep 0.5
  click $panel $bar
  wait_for panel_shown || fail "the panel button did not show the panel"
  case $part in
    window) ;;
    menu)
      click $stereo $bar
      wait_for popup_shown || fail "the stereo menu did not open"
      ;;
    field)
      click $presets $bar
      before=$(windows_in_editor)
      click ${name%,*} ${name#*,} 3
      wait_for more_windows_in_editor "$before" || fail "the typing field did not open"
      xdotool type --delay 20 "Other"
      ;;
    builtin-dialog)
      click $presets $bar
      click ${load_preset%,*} ${load_preset#*,}
      timeout 10 xdotool search --sync --limit 1 --name '^Select preset file$' > /dev/null ||
        fail "the file dialog did not open"
      ;;
    external-dialog)
      click $presets $bar
      click ${load_preset%,*} ${load_preset#*,}
      wait_for dialog_program_runs || fail "the dialog program did not start"
      ;;
  esac
  if [ "$signal" = TIME ]; then
    kill -0 "$pid" 2>/dev/null || fail "the time ran out before the $part opened"
  else
    kill -"$signal" "$pid"
  fi
  for _ in $(seq $waits); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the command did not end"
  status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || fail "the command ended with $status"
  [ -s saved.qvb ] || fail "no state was saved"
  grep -q 'saved.qvb: state saved' editor.log || fail "not told"
  if [ -s zenity.pid ] && kill -0 "$(cat zenity.pid)" 2>/dev/null; then
    fail "the dialog program still runs"
  fi
  popup_shown && fail "a pop-up stays on the screen"
  size=$("$quavorine" editor --png reopened.png --state saved.qvb)
  [ "$size" = "reopened.png: 776 x 675" ] || fail "the saved state reopens as '$size'"
  # The part, cancelled, changed nothing: not a value (the picture is the panel's alone), not
  # a program's name (the typing field's text is not taken).
  "$quavorine" editor --png reference.png --click $panel,$bar > /dev/null
  differing=$(compare -metric AE reopened.png reference.png null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "the saved state reopens differently ($differing pixels)"
  [ "$(programs --state saved.qvb)" = "$factory_programs" ] || fail "a program's name changed"
done
echo "signals: SIGTERM, SIGINT and the time limit closed the window and saved its state, modal" \
  "parts open or not"
