#!/usr/bin/env bash
# Makes the pictures of docs/user-guide.md from the program as it is built:
# starts build/bin/Brantel on its own X server (Xvfb, 1280 x 800), drives it
# with xdotool as a user would (menus, tool-bar buttons, file dialogs, the line
# editor) and saves what the screen shows to docs/images/.
#
#   docs/make-screenshots.sh            after `./do run` or `./do test` built the program
#
# The surveys come from tests/data (the site-plan fixtures) and from a small
# generator below (a survey over two bodies, and a text table for the import
# wizard), so the pictures show what the program does with known data. The
# program runs from a scratch folder with its own configuration folder: the
# recent-files list and "tmp.dat" it writes beside itself stay out of build/.
#
# Needs Xvfb, xdotool, ImageMagick (import, convert) and python3. Window
# places are fixed without a window manager, so the clicks go to screen
# coordinates of the program's stored form layouts.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BIN=${BRANTEL:-$ROOT/build/bin/Brantel}
OUT=$ROOT/docs/images
DATA=$ROOT/tests/data

for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
[ -x "$BIN" ] || { echo "No program at $BIN: build it first (./do run or ./do test)" >&2; exit 1; }

WORK=$(mktemp -d)
XPID=""
APID=""
cleanup() {
  [ -n "$APID" ] && kill "$APID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/bin" "$WORK/config" "$OUT"
cp "$BIN" "$WORK/bin/Brantel"
# The site fixtures beside the generated files, so that the messages name
# them without the checkout's path.
cp "$DATA/cad/site_utm.dat" "$DATA/cad/site_plan.dxf" "$WORK/"

# A survey over a conductive and a resistive body: 12 east-west lines of 41
# stations under one long grounded wire, each reading the voltage per unit
# current of a 10 m receiver dipole over a half-space whose resistivity is the
# local one (so the apparent resistivity follows the bodies). And the same
# kind of readings as a text table in geographic coordinates.
python3 - "$WORK" <<'EOF'
import math, sys
work = sys.argv[1]
ax, bx = -20000.0, 20000.0
def rho(x, y):
    return (120.0 - 90.0 * math.exp(-((x + 300) ** 2 + (y - 560) ** 2) / (2 * 220.0 ** 2))
            + 150.0 * math.exp(-((x - 500) ** 2 + (y - 900) ** 2) / (2 * 180.0 ** 2)))
def field(x, y):
    r = lambda ex, px: math.hypot(px - ex, y)
    mx, nx = x - 5.0, x + 5.0
    return abs(rho(x, y) / (2 * math.pi) * (1 / r(ax, mx) - 1 / r(bx, mx) - 1 / r(ax, nx) + 1 / r(bx, nx)))
rows = []
for line in range(12):
    y = 200.0 + 80.0 * line
    for s in range(41):
        x = -1000.0 + 50.0 * s
        z = 150.0 + 0.02 * x + 0.03 * y
        rows.append(f"{line + 1} {s + 1} {x:.3f} {y:.3f} {z:.1f} {field(x, y):.5e} {len(rows) + 1}")
with open(f"{work}/survey.dat", "w", newline="\r\n") as f:
    # Seven fields a row, so that no geometry line can pass for a data row.
    f.write("Line Station East North Elevation Field Reading\n")
    f.write(f"AB= {ax:g} 0 {bx:g} 0 0.0001\n")
    f.write("MN= -5 0 5 0\n")
    f.write("\n".join(rows) + "\n")
with open(f"{work}/field.txt", "w", newline="\n") as f:
    f.write("Line\tStation\tLongitude\tLatitude\tElevation\tField\n")
    for line in range(4):
        for s in range(8):
            x, y = -1000.0 + 250.0 * s, 200.0 + 250.0 * line
            f.write(f"{line + 1}\t{s + 1}\t{27.0 + x / 70000:.6f}\t{53.9 + y / 111000:.6f}"
                    f"\t{150 + 0.02 * x:.1f}\t{field(x, y):.5e}\n")
EOF

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XPID=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$WORK/display")"
export XDG_CONFIG_HOME="$WORK/config"
export LC_ALL=C.UTF-8

# wait_window REGEX: waits until a shown window's name matches, prints its id.
wait_window() {
  for _ in $(seq 150); do
    for w in $(xdotool search --name "$1" 2>/dev/null); do
      if xwininfo -id "$w" | grep -q "IsViewable"; then echo "$w"; return; fi
    done
    sleep 0.2
  done
  echo "no window \"$1\" came up" >&2
  exit 1
}
# wait_gone REGEX: waits until no shown window's name matches.
wait_gone() {
  for _ in $(seq 150); do
    local shown=""
    for w in $(xdotool search --name "$1" 2>/dev/null); do
      xwininfo -id "$w" | grep -q "IsViewable" && shown=1
    done
    [ -z "$shown" ] && return
    sleep 0.2
  done
  echo "window \"$1\" stays" >&2
  exit 1
}
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.4; }
# click_in WINDOW X Y: a click at a place of one window.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.4; }
# type_file PATH: answers the file dialog that is up.
type_file() {
  sleep 0.8
  xdotool type --delay 5 "$1"
  xdotool key Return
}
# shot NAME [WINDOW]: the main window with what stands over it (or one
# window alone) to docs/images/NAME.png, with the mouse parked on the status
# bar so that no tip shows. 256 colours keep the files small.
shot() {
  xdotool mousemove 640 792
  sleep 1.2
  if [ -n "${2:-}" ]; then
    import -window "$2" "$WORK/shot.png"
  else
    import -window root -crop 1272x773+4+23 +repage "$WORK/shot.png"
  fi
  convert "$WORK/shot.png" -strip +dither -colors 256 -define png:compression-level=9 "$OUT/$1.png"
  echo "docs/images/$1.png"
}

# Screen coordinates of the main window's tool-bar buttons (the window stands
# at 4,23 and fills the screen).
PLAN=(71 54); CONTOUR=(93 54); POINTS=(116 54); SETTINGS=(146 54); RHO=(223 54)

(cd "$WORK/bin" && exec ./Brantel >"$WORK/app.log" 2>&1) &
APID=$!
MAIN=$(wait_window "^Brantel$")

# The survey as plan graphs, contour map and points map, of the apparent
# resistivity.
xdotool key --window "$MAIN" ctrl+o
type_file "$WORK/survey.dat"
wait_window "^Brantel \[survey.dat\]" >/dev/null
# The open says that the "Reading" column is not read.
wait_window "^Warning$" >/dev/null
sleep 1
xdotool key Return
click "${RHO[@]}"
shot plan-graphs
click "${CONTOUR[@]}"
shot contour-map
click "${POINTS[@]}"
shot points-map

# The map's popup menu (a right click beside the plot), and its print preview.
click "${CONTOUR[@]}"
click 24 420 3
shot map-menu
xdotool key Down Down Down Down Down Return
PREVIEW=$(wait_window "Print Preview$")
shot print-preview "$PREVIEW"
xdotool key Escape
wait_gone "Print Preview$"

# The contour map's setup and its levels.
click "${SETTINGS[@]}"
SETUP=$(wait_window "^Contour-section setup$")
shot contour-setup "$SETUP"
click_in "$SETUP" 250 296   # "Cancel"
wait_gone "^Contour-section setup$"

# A survey without a line column opens in the line editor: five lines drawn
# along the rows of stations, the measured values as its background.
xdotool key --window "$MAIN" ctrl+o
type_file "$WORK/site_utm.dat"
EDITOR=$(wait_window "^Line settings$")
sleep 1
for y in 632 517 403 288 173; do
  click 150 126          # "Add line"
  click 400 "$y"
  click 950 "$y"
  click 950 "$y" 3       # a right click closes the line
done
click 1054 126           # "Background"
click 1108 180           # "Obs data"
sleep 1
shot line-editor "$EDITOR"
click 883 126            # "Go to interpretation"
wait_window "^Confirm$" >/dev/null
xdotool key Return       # "Yes": each station on the nearest of its lines
wait_gone "^Line settings$"
# The site's readings are not resistivities; the program says so.
wait_window "^Warning$" >/dev/null
sleep 1                  # the message box takes the keyboard once it is up
xdotool key Return
wait_gone "^Warning$"

# The site plan (a DXF drawing in the same UTM metres) behind the contour map.
click "${CONTOUR[@]}"
click 24 420 3
xdotool key Down Down Down Down Down Down Down Down Down Return   # "Load background"
type_file "$WORK/site_plan.dxf"
RECT=$(wait_window "^Set rectangle$")
shot set-rectangle "$RECT"
xdotool key Return
NOTES=$(wait_window "^Information$")
shot drawing-notes "$NOTES"
xdotool key Return
wait_gone "^Information$"
sleep 1
shot background-drawing

# The import wizard with a text table in geographic coordinates.
xdotool key --window "$MAIN" alt+f
xdotool key i
type_file "$WORK/field.txt"
WIZARD=$(wait_window "^Export text data$")
# Each column's role from the "Type" row's drop-down list (None, ProfPos,
# X/Longitude, Y/Latitude, Z, data, station, line): line, station,
# longitude, latitude, Z, data.
# Escape would close the wizard: each choice ends with Return, which
# closes its list.
column=0
for down in 7 6 2 3 4 5; do
  x=$((120 + 80 * column))
  click_in "$WIZARD" "$x" 41
  click_in "$WIZARD" "$x" 41
  xdotool key alt+Down
  sleep 0.3
  for _ in $(seq "$down"); do xdotool key Down; done
  xdotool key Return
  sleep 0.3
  column=$((column + 1))
done
# The coordinates' unit from the "Units" row (m, km, ft, radian, degree).
for x in 280 360; do
  click_in "$WIZARD" "$x" 62
  click_in "$WIZARD" "$x" 62
  xdotool key alt+Down
  sleep 0.3
  xdotool key Down Down Down Down Return
  sleep 0.3
done
shot import-wizard "$WIZARD"
xdotool key Escape

ls -l "$OUT"
