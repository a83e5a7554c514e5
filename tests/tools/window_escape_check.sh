#!/usr/bin/env bash
# The running program under a virtual X server, driven by keys and clicks as
# a user drives it: a survey opened with Ctrl+O, its contour map, then a
# drawing of some million lines loaded as the map's background. Once through
# to "Set rectangle" (the load works and the script reaches it), once with
# Escape pressed while it loads: then "Set rectangle" must not open, the map
# must look as before, and the program must still run.
#   window_escape_check.sh PROGRAM SCRATCH_FOLDER
# Exits 77 (skipped) without Xvfb, xdotool, ImageMagick or python3.
# Run by hand (no CTest entry yet): the Escape must fall inside the read,
# which the script sees only through screenshots of the status bar. On a
# busy machine they come late (from "0 %" straight to "87 %"), and an Escape
# pressed as the read ends, or while the window system still hands the
# keyboard back from the closed file dialog, is not one the load can see:
# about one run in three fails so when three run at once.
. "$(dirname "$0")/window_session.sh" "$@"

# A drawing of 10 million lines (about 47 MB) over the survey.
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
parts = ["0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"]
for i in range(10000000 // 14):
    x = -1000 + (i % 500) * 4
    y = 190 + (i // 500) * 0.07
    parts.append(f"0\nLINE\n8\n0\n10\n{x:.2f}\n20\n{y:.2f}\n11\n{x + 3:.2f}\n21\n{y + 0.2:.2f}\n")
parts.append("0\nENDSEC\n0\nEOF\n")
with open(work + "/large.dxf", "w") as f:
    f.write("".join(parts))
PY
[ -s "$WORK/large.dxf" ] || fail "the test drawing was not made"

start_program
set_rectangle_open() { [ -n "$(windows_named 'Set rectangle')" ]; }
open_survey_map

load_background() {
  # The map's menu, then its ninth command.
  open_map_menu
  # The pointer off the plot (over it, the status bar shows its place).
  xdotool mousemove --window "$W" 700 31
  sleep 0.3
  import -window root -crop 180x16+10+1002 "$WORK/status-idle.png" 2>/dev/null
  choose_command 9
  type_file_name "$WORK/large.dxf"
}

# Through: the load reaches "Set rectangle"; Enter takes the preset.
Start=$SECONDS
load_background
wait_until 180 set_rectangle_open || fail "the drawing's load did not reach \"Set rectangle\""
Took=$((SECONDS - Start))
alive
xdotool key Return
set_rectangle_closed() { ! set_rectangle_open; }
wait_until 30 set_rectangle_closed || fail "\"Set rectangle\" did not close"
# While the drawing is drawn at the map's size nothing paints: the picture
# is taken once it changed and then stood still.
background_shown() { plot_shot "$WORK/background.png"; ! same_pictures "$WORK/map.png" "$WORK/background.png"; }
wait_until 180 background_shown || fail "the drawing did not show behind the map"
settled_shot "$WORK/background.png" 120 || fail "the map with its background did not settle"

# Escape while it loads: no "Set rectangle", the map as it was.
load_background
wait_until 20 dialog_closed || fail "the file dialog did not close"
# Without a window manager nobody gives the keyboard back to the main
# window when the dialog goes: the script does, as a window manager would.
# (Asked only where another window has it: the program's window layer
# drops keys while it handles a focus change of its own window.)
main_focused() {
  focused_is_main && return 0
  xdotool windowfocus "$W" 2>/dev/null
  sleep 0.5
  focused_is_main
}
wait_until 20 main_focused || fail "the main window did not take the keyboard back"
# Escape once the status bar's first panel shows the load's progress.
status_shot() { import -window root -crop 180x16+10+1002 "$1" 2>/dev/null; }
loading_shown() { status_shot "$WORK/status.png"; ! same_pictures "$WORK/status-idle.png" "$WORK/status.png"; }
wait_until 60 loading_shown || fail "the status bar did not show the load"
# ... and once it moved on: right after the file dialog closes, the window
# system may still be handing the keyboard back to the main window.
cp "$WORK/status.png" "$WORK/status-first.png"
loading_advanced() { status_shot "$WORK/status.png"; ! same_pictures "$WORK/status-first.png" "$WORK/status.png"; }
wait_until 60 loading_advanced || fail "the status bar did not show the load going on"
wait_until 20 main_focused || fail "the main window did not take the keyboard back"
xdotool key Escape
Wait=$((Took * 3 + 10))
if wait_until "$Wait" set_rectangle_open; then
  xdotool key Return
  fail "Escape did not stop the load: \"Set rectangle\" opened"
fi
alive
settled_shot "$WORK/after.png" 60 || fail "the map did not settle after Escape"
same_pictures "$WORK/background.png" "$WORK/after.png" || fail "the background changed after Escape"
echo "passed: the load went through in ${Took} s; Escape stopped it and left the map as it was"
exit 0
