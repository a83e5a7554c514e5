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
set -u
PROGRAM=$1
WORK=$2
for Tool in Xvfb xdotool import compare python3; do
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
# wait_until SECONDS COMMAND...: true as soon as the command succeeds.
wait_until() {
  local Until=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $Until ]; do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

XVFB_PID= APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A display number of its own.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
wait_until 30 test -s "$WORK/display" || { echo "skipped: Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -1 "$WORK/display")"

# A survey of 10 lines with its electrode geometry, and a drawing of 10
# million lines (about 47 MB) over it.
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
with open(work + "/survey.dat", "w", newline="") as f:
    f.write("Line Station East North Field\r\nAB= -20000 0 20000 0 0.0001\r\nMN= -5 0 5 0\r\n")
    for l in range(1, 11):
        for s in range(21):
            f.write(f"{l} {s + 1} {-1000 + s * 100}.000 {190 + l * 10}.000 {2.96 * (1 + 0.02 * ((s + l) % 5)):.5f}e-07\r\n")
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

unset QT_QPA_PLATFORM
HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/home" "$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!

main_window() { xdotool search --onlyvisible --name '^Brantel' 2>/dev/null | head -1; }
has_main_window() { [ -n "$(main_window)" ]; }
wait_until 60 has_main_window || fail "the main window did not show"
W=$(main_window)
alive() { kill -0 "$APP_PID" 2>/dev/null || fail "the program ended (see $WORK/program.log)"; }
titled() { [ "$(xdotool getwindowname "$W" 2>/dev/null)" = "$1" ]; }
focused_is_main() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$W" ]; }
# Visible windows whose title is exactly $1, but for $2.
windows_named() {
  local Id
  for Id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    [ "$Id" != "${2:-}" ] && [ "$(xdotool getwindowname "$Id" 2>/dev/null)" = "$1" ] && echo "$Id"
  done
}
set_rectangle_open() { [ -n "$(windows_named 'Set rectangle')" ]; }
# The plot area of the map, as pixels.
plot_shot() { import -window root -crop 900x600+150+150 "$1" 2>/dev/null; }
same_pictures() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
# Waits until two shots a second apart are alike: nothing is drawing any more.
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
# The file dialog: another window of the program's name.
dialog_open() {
  local F
  F=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ -n "$(windows_named Brantel "$W")" ] || { [ "$F" != "$W" ] && [ "$(xdotool getwindowname "$F" 2>/dev/null)" = Brantel ]; }
}
dialog_closed() { ! dialog_open; }
type_file_name() {
  wait_until 20 dialog_open || fail "no file dialog opened"
  sleep 0.5
  xdotool type --delay 10 "$1"
  xdotool key Return
}

# A click into the empty window gives it the keyboard.
xdotool mousemove --window "$W" 600 400 click 1
sleep 0.5
xdotool key ctrl+o
type_file_name "$WORK/survey.dat"
wait_until 60 titled "Brantel [survey.dat]" || fail "the survey did not open"
alive
# The survey's notes (its values lie at the end of the resistivity range)
# answered with Enter.
sleep 1
for _ in 1 2 3 4 5; do
  dialog_open || break
  xdotool key Return
  sleep 1
done
# The plan graphs drawn, then the contour map's tool button (a click while
# the program is busy is dropped: it is given again until the picture changes).
settled_shot "$WORK/graphs.png" 60 || fail "the plan graphs did not settle"
for Try in 1 2 3 4 5; do
  xdotool mousemove --window "$W" 89 31 click 1
  sleep 1
  settled_shot "$WORK/map.png" 60 || fail "the contour map did not settle"
  same_pictures "$WORK/graphs.png" "$WORK/map.png" || break
  [ "$Try" = 5 ] && fail "the contour map's button did nothing"
done

load_background() {
  # The map's menu, opened beside the plot, then its ninth command.
  xdotool mousemove --window "$W" 596 62 click 3
  sleep 0.7
  # The pointer off the plot (over it, the status bar shows its place).
  xdotool mousemove --window "$W" 700 31
  sleep 0.3
  import -window root -crop 180x16+10+1002 "$WORK/status-idle.png" 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9; do xdotool key Down; done
  xdotool key Return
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
