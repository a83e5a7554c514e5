#!/usr/bin/env bash
# The running program under a virtual X server, driven by keys and clicks as
# a user drives it: a survey opened with Ctrl+O, its contour map, then its
# picture saved (the map's menu, "Save picture") into a terminal whose other
# end nobody reads, through a link named "terminal.bmp" (the dialog puts
# ".bmp" after a bare name). The terminal takes a few kilobytes and then
# nothing: the save must end within seconds with a message naming the file,
# and the program must go on (the map drawn again once the message is gone).
#   device_save_check.sh PROGRAM SCRATCH_FOLDER
# Prints how long the save took until its message showed. Exits 77
# (skipped) without Xvfb, xdotool, ImageMagick or python3. Run by hand (no
# CTest entry).
set -u
PROGRAM=$1
WORK=$2
for Tool in Xvfb xdotool import python3; do
  command -v "$Tool" >/dev/null 2>&1 || { echo "skipped: $Tool is not installed"; exit 77; }
done
rm -rf "$WORK"
mkdir -p "$WORK/home"
chmod 700 "$WORK/home"

fail() {
  import -window root "$WORK/failure.png" 2>/dev/null
  echo "FAILED: $* (the screen: $WORK/failure.png)"
  exit 1
}
wait_until() {
  local Until=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $Until ]; do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

XVFB_PID= APP_PID= TERMINAL_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$TERMINAL_PID" ] && kill "$TERMINAL_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
wait_until 30 test -s "$WORK/display" || { echo "skipped: Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -1 "$WORK/display")"

# A survey of 10 lines with its electrode geometry.
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
with open(work + "/survey.dat", "w", newline="") as f:
    f.write("Line Station East North Field\r\nAB= -20000 0 20000 0 0.0001\r\nMN= -5 0 5 0\r\n")
    for l in range(1, 11):
        for s in range(21):
            f.write(f"{l} {s + 1} {-1000 + s * 100}.000 {190 + l * 10}.000 {2.96 * (1 + 0.02 * ((s + l) % 5)):.5f}e-07\r\n")
PY

# A terminal nobody reads: its other end is held open and never read.
python3 - "$WORK/terminal-name" <<'PY' &
import os, pty, sys, time
master, slave = pty.openpty()
with open(sys.argv[1], "w") as f:
    f.write(os.ttyname(slave))
os.close(slave)
time.sleep(3600)
PY
TERMINAL_PID=$!
wait_until 10 test -s "$WORK/terminal-name" || fail "no terminal"
TERMINAL=$(cat "$WORK/terminal-name")
ln -s "$TERMINAL" "$WORK/terminal.bmp"

unset QT_QPA_PLATFORM
HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/home" "$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!

main_window() { xdotool search --onlyvisible --name '^Brantel' 2>/dev/null | head -1; }
has_main_window() { [ -n "$(main_window)" ]; }
wait_until 60 has_main_window || fail "the main window did not show"
W=$(main_window)
alive() { kill -0 "$APP_PID" 2>/dev/null || fail "the program ended (see $WORK/program.log)"; }
titled() { [ "$(xdotool getwindowname "$W" 2>/dev/null)" = "$1" ]; }
windows_named() {
  local Id
  for Id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    [ "$Id" != "${2:-}" ] && [ "$(xdotool getwindowname "$Id" 2>/dev/null)" = "$1" ] && echo "$Id"
  done
}
# Every visible window but the main one, with its title.
other_windows() {
  local Id
  for Id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    [ "$Id" != "$W" ] && echo "$Id $(xdotool getwindowname "$Id" 2>/dev/null)"
  done
}
# A dialog of the program: another window that has the keyboard.
dialog_open() {
  local F
  F=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$F" != "$W" ] && [ -n "$(xdotool getwindowname "$F" 2>/dev/null)" ]
}
type_file_name() {
  wait_until 20 dialog_open || fail "no file dialog opened"
  sleep 0.5
  xdotool type --delay 10 "$1"
  xdotool key Return
}
plot_shot() { import -window root -crop 900x600+150+150 "$1" 2>/dev/null; }
same_pictures() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
settled_shot() {
  local Until=$((SECONDS + $2))
  plot_shot "$1"
  while [ $SECONDS -lt $Until ]; do
    sleep 1
    plot_shot "$WORK/next.png"
    same_pictures "$1" "$WORK/next.png" && return 0
    cp "$WORK/next.png" "$1"
  done
  return 1
}

xdotool mousemove --window "$W" 600 400 click 1
sleep 0.5
xdotool key ctrl+o
type_file_name "$WORK/survey.dat"
wait_until 60 titled "Brantel [survey.dat]" || fail "the survey did not open"
alive
sleep 1
for _ in 1 2 3 4 5; do
  dialog_open || break
  xdotool key Return
  sleep 1
done
settled_shot "$WORK/graphs.png" 60 || fail "the plan graphs did not settle"
for Try in 1 2 3 4 5; do
  xdotool mousemove --window "$W" 89 31 click 1
  sleep 1
  settled_shot "$WORK/map.png" 60 || fail "the contour map did not settle"
  same_pictures "$WORK/graphs.png" "$WORK/map.png" || break
  [ "$Try" = 5 ] && fail "the contour map's button did nothing"
done

# The map's menu beside the plot, its sixth command: "Save picture".
xdotool mousemove --window "$W" 596 62 click 3
sleep 0.7
for _ in 1 2 3 4 5 6; do xdotool key Down; done
xdotool key Return
type_file_name "$WORK/terminal.bmp"
# The name stands for something that is there: "Do you want to replace
# it?" answered Yes (No is its default).
sleep 1
import -window root "$WORK/asked.png" 2>/dev/null
xdotool key alt+y
Start=$SECONDS
# A message: a window of a title of its own, the save dialog gone.
told() { other_windows | grep -v "^[0-9]* $" | grep -v "^[0-9]* Save picture$" | grep -q .; }
if ! wait_until 60 told; then
  echo "the program in the kernel: $(cat /proc/$APP_PID/wchan 2>/dev/null)"
  fail "no message within 60 s after the save began: the window is frozen"
fi
Took=$((SECONDS - Start))
alive
sleep 1
import -window root "$WORK/told.png" 2>/dev/null
echo "told after ${Took} s in a window \"$(other_windows | grep -v '^[0-9]* $' | cut -d' ' -f2-)\" (the screen: $WORK/told.png)"
xdotool key Return
alive
# The message gone, the map is drawn again as it was.
settled_shot "$WORK/after.png" 30 || fail "the map did not settle after the message"
same_pictures "$WORK/map.png" "$WORK/after.png" || fail "the map was not drawn again after the message"
echo "passed: the save into $TERMINAL ended in ${Took} s with a message, and the program goes on"
exit 0
