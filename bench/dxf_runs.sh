# What the DXF reader's comparisons share, sourced by compare_dxf.sh and
# compare_dxf_peers.sh: our load probe, the folder of generated drawings and
# one program's run measured. Each program runs as a process of its own.

# dxf_runs_setup BUILD_DIR: sets PROBE (our load probe) and DATA (the
# drawings' folder, made), or stops when the probe has not been built.
dxf_runs_setup() {
  PROBE="$1/bin/dxf_load_probe"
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
