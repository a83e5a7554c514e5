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
. "$(dirname "$0")/window_session.sh" "$@"

# A terminal nobody reads: its other end is held open and never read.
python3 - "$WORK/terminal-name" <<'PY' &
import os, pty, sys, time
master, slave = pty.openpty()
with open(sys.argv[1], "w") as f:
    f.write(os.ttyname(slave))
os.close(slave)
time.sleep(3600)
PY
OTHER_PIDS=$!
wait_until 10 test -s "$WORK/terminal-name" || fail "no terminal"
TERMINAL=$(cat "$WORK/terminal-name")
ln -s "$TERMINAL" "$WORK/terminal.bmp"

start_program
open_survey_map

# Every visible window but the main one, with its title.
other_windows() {
  local Id
  for Id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    [ "$Id" != "$W" ] && echo "$Id $(xdotool getwindowname "$Id" 2>/dev/null)"
  done
}

# The map's menu, its sixth command: "Save picture".
open_map_menu
choose_command 6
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
