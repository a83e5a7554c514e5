# What the DXF reader's comparisons share, sourced by compare_dxf.sh and
# compare_dxf_peers.sh: our load probe, the folder of generated drawings and
# one program's run measured. Each program runs as a process of its own.

# dxf_runs_setup BUILD_DIR [PROBE]: sets PROBE (our load probe, or the one given) and DATA (the
# drawings' folder, made), or stops when the probe has not been built.
dxf_runs_setup() {
  DXF_RUNS_BUILD=$1
  DXF_RUNS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  PROBE="${2:-$1/bin/dxf_load_probe}"
  if [ ! -x "$PROBE" ]; then
    echo "$PROBE is missing: configure with -DSURVEY_BUILD_BENCH=ON" >&2
    exit 1
  fi
  DATA="$1/bench-data"
  mkdir -p "$DATA"
  DXF_RUN_TIMES=$(mktemp)
  DXF_RUN_OUTPUT=$(mktemp)
  DXF_RUN_ERRORS=$(mktemp)
  trap 'rm -f "$DXF_RUN_TIMES" "$DXF_RUN_OUTPUT" "$DXF_RUN_ERRORS"' EXIT
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
}

# measure COMMAND...: prints "first second wall-seconds peak-kib" of one run:
# the first two words the program prints (the seconds of the read itself,
# start-up left out, and what it counted; "nan" and 0 where it printed
# none), then the whole process's wall time and peak resident memory. A
# failed run shows its messages and gives "nan 0 nan nan".
measure() {
  if ! /usr/bin/time -f "%e %M" -o "$DXF_RUN_TIMES" "$@" >"$DXF_RUN_OUTPUT" 2>"$DXF_RUN_ERRORS"; then
    echo "failed: $*" >&2
    cat "$DXF_RUN_ERRORS" >&2
    echo "nan 0 nan nan"
    return
  fi
  echo "$(head -c 200 "$DXF_RUN_OUTPUT" | awk 'NR == 1 {a = $1; b = $2} END {print (a == "" ? "nan" : a), (b == "" ? 0 : b)}') $(tail -n 1 "$DXF_RUN_TIMES")"
}

# dxf_peer NAME: builds the peer reader NAME (dxflib, dime or gdal) from
# bench/peers/dxf_peer_NAME.cpp into $BUILD_DIR/bench-peers when it is missing
# or older than its source; prints its path.
dxf_peer() {
  local peers="$DXF_RUNS_BUILD/bench-peers" src="$DXF_RUNS_ROOT/bench/peers/dxf_peer_$1.cpp" flags
  mkdir -p "$peers"
  if [ ! -x "$peers/$1" ] || [ "$src" -nt "$peers/$1" ]; then
    case $1 in
      dxflib) flags=$(pkg-config --cflags --libs dxflib) ;;
      dime) flags=-ldime ;;
      gdal) flags=$(pkg-config --cflags --libs gdal) ;;
    esac
    # shellcheck disable=SC2086
    "${CXX:-c++}" -O2 -std=c++17 -o "$peers/$1" "$src" $flags >&2
  fi
  echo "$peers/$1"
}

# dxf_plan COUNT VERSION: the plan-like drawing of COUNT entities in VERSION
# (bench/make_plan_dxf.py), made in $DATA when missing; prints its path.
dxf_plan() {
  local file="$DATA/plan_$1_$2.dxf"
  if [ ! -f "$file" ]; then
    /usr/bin/python3 "$DXF_RUNS_ROOT/bench/make_plan_dxf.py" "$1" "$2" "$file.part" >&2
    mv "$file.part" "$file"
  fi
  echo "$file"
}
