# The running program under a virtual X server, for the by-hand checks that
# drive it with keys and clicks as a user does, sourced by them with their
# arguments PROGRAM SCRATCH_FOLDER: it makes the scratch folder, starts the
# X server (exits 77, skipped, without Xvfb, xdotool, ImageMagick or
# python3) and writes a small survey there ($WORK/survey.dat); its functions
# start the program, wait, take screenshots of the map and find the way to
# the survey's contour map. Without a window manager window places are
# fixed, so the clicks go to places in the main window. Whatever it started
# is ended when the check ends.
set -u
PROGRAM=$1
WORK=$2

# need_tools TOOL...: exits 77 (skipped) when one is not installed.
need_tools() {
  local Tool
  for Tool in "$@"; do
    command -v "$Tool" >/dev/null 2>&1 || { echo "skipped: $Tool is not installed"; exit 77; }
  done
}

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

# What the check started, ended when it ends (OTHER_PIDS: helpers of its own).
XVFB_PID= APP_PID= OTHER_PIDS=
cleanup() {
  local Pid
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  for Pid in $OTHER_PIDS; do kill "$Pid" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A scratch folder with a home of its own, and a display number of its own.
start_display() {
  rm -rf "$WORK"
  mkdir -p "$WORK/home"
  chmod 700 "$WORK/home"
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  wait_until 30 test -s "$WORK/display" || { echo "skipped: Xvfb did not start"; exit 77; }
  export DISPLAY=":$(head -1 "$WORK/display")"
}

# $WORK/survey.dat: a survey of 10 lines with its electrode geometry.
write_survey() {
  python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
with open(work + "/survey.dat", "w", newline="") as f:
    f.write("Line Station East North Field\r\nAB= -20000 0 20000 0 0.0001\r\nMN= -5 0 5 0\r\n")
    for l in range(1, 11):
        for s in range(21):
            f.write(f"{l} {s + 1} {-1000 + s * 100}.000 {190 + l * 10}.000 {2.96 * (1 + 0.02 * ((s + l) % 5)):.5f}e-07\r\n")
PY
}

main_window() { xdotool search --onlyvisible --name '^Brantel' 2>/dev/null | head -1; }
has_main_window() { [ -n "$(main_window)" ]; }
# Starts the program and waits for its main window: W.
start_program() {
  unset QT_QPA_PLATFORM
  HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/home" "$PROGRAM" >"$WORK/program.log" 2>&1 &
  APP_PID=$!
  wait_until 60 has_main_window || fail "the main window did not show"
  W=$(main_window)
}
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
# A dialog of the program: another window with a title has the keyboard.
dialog_open() {
  local F
  F=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$F" != "$W" ] && [ -n "$(xdotool getwindowname "$F" 2>/dev/null)" ]
}
dialog_closed() { ! dialog_open; }
type_file_name() {
  wait_until 20 dialog_open || fail "no file dialog opened"
  sleep 0.5
  xdotool type --delay 10 "$1"
  xdotool key Return
}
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

# The survey opened with Ctrl+O and its contour map shown: $WORK/map.png.
open_survey_map() {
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
  local Try
  for Try in 1 2 3 4 5; do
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
}

# The map's menu, opened beside the plot.
open_map_menu() {
  xdotool mousemove --window "$W" 596 62 click 3
  sleep 0.7
}
# The open menu's command N (counted from 1 among those shown).
choose_command() {
  local Down
  for Down in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
}

need_tools Xvfb xdotool import compare python3
start_display
write_survey
