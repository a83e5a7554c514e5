#!/usr/bin/env bash
# The one entry script.
#   ./do run     install what the build needs, build Release, start the program
#   ./do test    the same set-up, then build and run every test through CTest
#   ./do bench   build and run the benchmarks
#   ./do asan    build with AddressSanitizer and UBSan in build-asan, run every test
#   (test and bench stop on a compiler warning in the program's own code,
#   run does not: its user may have another compiler)
#   ./do fuzz [seconds] [target...]  build the fuzz targets (or only those
#                named) with clang and run each a while
#   ./do fuzz-seeds [target...]  build them and print each seed's time under
#                the sanitizers, the slowest first
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

# Every Debian package the build, the tests and the program need: one list.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  libosmesa6-dev libglu1-mesa-dev
  libpng-dev libgif-dev zlib1g-dev
  libasound2-dev
  libzip-dev libexpat1-dev libfreexl-dev
  libfontconfig-dev fontconfig fonts-dejavu-core fonts-liberation fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  xdg-utils
  locales
)
# Peers, test data makers and test tools: `./do test`, `./do bench`, `./do asan`
# and `./do fuzz` install them, `./do run` does not, so that they stay off a
# user's machine. python3-ezdxf is the independent reference of the CAD tests
# and benchmarks; dxflib is the peer of the DXF reader's benchmark (only the
# benchmark links it); the drawings of librecad-data, openscad-testing-data and
# z88-data are read by the DXF cross-check with ezdxf; xdotool and imagemagick
# drive and shoot the program for docs/make-screenshots.sh; poppler-utils'
# pdftoppm turns a printed PDF page back into pixels for the print tests.
TEST_PACKAGES=(
  python3-ezdxf
  libdxflib-dev
  librecad-data openscad-testing-data z88-data
  python3-olefile
  python3-pil
  libspreadsheet-parseexcel-perl
  xdotool imagemagick
  poppler-utils
)

# The DXF reader's peers in bench/compare_dxf_peers.sh and the contour map's
# in bench/compare_map_window.sh: `./do bench` alone installs them.
BENCH_PACKAGES=(
  libdime-dev
  libgdal-dev
  python3-matplotlib
)

ensure_packages() {  # ensure_packages [test|bench]: the test list too (and the bench list)
  local missing=() wanted=("${PACKAGES[@]}")
  [ "${1:-}" = test ] && wanted+=("${TEST_PACKAGES[@]}")
  [ "${1:-}" = bench ] && wanted+=("${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    apt_waiting $sudo apt-get update -qq
    apt_waiting env DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# A new machine runs its daily updates at boot, and another installation may
# hold the package manager's lock for minutes: wait for it (saying so) rather
# than stop at the first "Unable to acquire the dpkg frontend lock", and give
# up after APT_LOCK_WAIT seconds with what to do.
APT_LOCK_WAIT=${APT_LOCK_WAIT:-900}
apt_waiting() {  # apt_waiting COMMAND...: run an apt-get command, waiting out a held lock
  # The clock, not the tries, says how long it waited: each try takes apt's
  # own wait for the lock as well as the pause after it.
  local start=$SECONDS waited=0 step=10 left log rc
  log=$(mktemp)
  while :; do
    rc=0
    left=$((APT_LOCK_WAIT - waited))
    "$@" -o DPkg::Lock::Timeout="$((left < step ? (left > 1 ? left : 1) : step))" 2>"$log" || rc=$?
    cat "$log" >&2
    if [ $rc -eq 0 ]; then rm -f "$log"; return 0; fi
    if ! grep -qiE "could not get lock|unable to acquire the dpkg frontend lock|unable to lock" "$log"; then
      rm -f "$log"; return $rc
    fi
    waited=$((SECONDS - start))
    if [ $waited -ge "$APT_LOCK_WAIT" ]; then
      rm -f "$log"
      echo "The package manager is still busy with another installation after $waited s." >&2
      echo "Wait until it ends (ps -C apt-get,apt,dpkg,unattended-upgr shows it), then run ./do ${COMMAND:-test} again." >&2
      return $rc
    fi
    echo "Another installation holds the package manager's lock: waiting for it ($waited of $APT_LOCK_WAIT s)..." >&2
    left=$((APT_LOCK_WAIT - waited))
    sleep "$((left < step ? left : step))"
    waited=$((SECONDS - start))
  done
}

# The suite runs once more under a German locale, and the tests read under
# a Russian one: both must be generated.
TEST_LOCALES=(de_DE.UTF-8 ru_RU.UTF-8)
ensure_locales() {
  local missing=()
  for l in "${TEST_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qix "${l%%.*}.utf8" || missing+=("$l")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Generating locales: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  for l in "${missing[@]}"; do
    if grep -q "^# *$l UTF-8" /etc/locale.gen 2>/dev/null; then
      $sudo sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  done
  $sudo locale-gen >/dev/null
}

# A clean clone on the same machine reuses the objects of earlier builds.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
JOBS=${JOBS:-$(nproc)}  # several builds side by side share the cores
# The largest input a fuzz target is given, and seed taken from the tests.
FUZZ_SEED_KB=64

configure() {  # configure BUILD_DIR extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

COMMAND=${1:-run}
case "$COMMAND" in
  run)
    ensure_packages
    configure build -DSURVEY_BUILD_TESTS=OFF -DSURVEY_WERROR=OFF
    cmake --build build -j "$JOBS" --target Brantel
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: running under xvfb-run."
      exec xvfb-run -a build/bin/Brantel
    fi
    exec build/bin/Brantel
    ;;
  test)
    ensure_packages test
    ensure_locales
    configure build -DSURVEY_BUILD_TESTS=ON -DSURVEY_WERROR=ON
    cmake --build build -j "$JOBS"
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 1200
    ;;
  asan)
    ensure_packages test
    ensure_locales
    configure build-asan -DSURVEY_BUILD_TESTS=ON -DSURVEY_SANITIZE=ON
    cmake --build build-asan -j "$JOBS"
    cd build-asan
    # Without tracking dynamic TLS: the leak checker's own scan of it crashes
    # on the blocks of the dlopen-ed image plugins.
    export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Leaks inside the system's font library are its own, not ours.
    export LSAN_OPTIONS="suppressions=$ROOT/tests/tools/lsan.supp:print_suppressions=0"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 3600
    ;;
  bench)
    ensure_packages bench
    configure build -DSURVEY_BUILD_BENCH=ON -DSURVEY_WERROR=ON
    cmake --build build -j "$JOBS"
    for b in build/bin/bench_*; do
      [ -x "$b" ] && "$b" "${@:2}"
    done
    ;;
  fuzz|fuzz-seeds)
    ensure_packages test
    CC=clang CXX=clang++ configure build-fuzz -DSURVEY_BUILD_TESTS=OFF -DSURVEY_BUILD_FUZZ=ON \
      "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -g -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION"
    if [ "$1" = fuzz ]; then
      secs=${2:-60}
      only=("${@:3}")
    else
      only=("${@:2}")
    fi
    # The targets that draw text reach the system's font library, whose
    # process-long caches the leak check would otherwise report as ours.
    export LSAN_OPTIONS="suppressions=$ROOT/tests/tools/lsan.supp:print_suppressions=0"
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    # Undefined behaviour stops the run as a crash does (UBSan alone would
    # report it and go on), so that the fuzzer writes the input that showed
    # it (crash-<hash>) and the script ends there.
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    if [ ${#only[@]} -gt 0 ]; then
      cmake --build build-fuzz -j "$JOBS" --target "${only[@]}"
    else
      cmake --build build-fuzz -j "$JOBS"
    fi
    for f in build-fuzz/bin/fuzz_*; do
      [ -x "$f" ] || continue
      name=$(basename "$f")
      if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $name "* ]]; then continue; fi
      mkdir -p "build-fuzz/corpus/$name"
      seeds=()
      [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
      # The inputs that once failed (replayed by the tests) seed it too.
      [ -d "fuzz/findings/$name" ] && seeds+=("fuzz/findings/$name")
      # The files the tests read (and the pictures the libraries embed) are
      # good seeds: each target starts from those of the kinds it reads.
      case $name in
        fuzz_bmp) kinds="bmp" ;;
        fuzz_png) kinds="png" ;;
        fuzz_gif|fuzz_static_map) kinds="gif" ;;
        fuzz_ico) kinds="ico cur" ;;
        fuzz_jpeg) kinds="jpg jpeg" ;;
        fuzz_tiff) kinds="tif tiff" ;;
        fuzz_raster_image) kinds="bmp png gif jpg tif" ;;
        fuzz_emf) kinds="emf" ;;
        fuzz_object_text) kinds="form" ;;
        fuzz_survey_reader) kinds="dat" ;;
        fuzz_dxf) kinds="dxf" ;;
        # The installed drawings of z88-data (AC1015 and AC1018) beside the
        # writer's own files in fuzz/corpus.
        fuzz_dwg_*) kinds="dwg" ;;
        # Values of drawing files, not files: its seeds are in fuzz/corpus.
        fuzz_cad_geometry) kinds="" ;;
        *) kinds="" ;;
      esac
      if [ -n "$kinds" ]; then
        rm -rf "build-fuzz/seeds/$name"
        mkdir -p "build-fuzz/seeds/$name"
        seed_folders=(tests/data ./*/res ./*/*/res)
        [[ " $kinds " == *" dwg "* ]] && [ -d /usr/share/z88 ] && seed_folders+=(/usr/share/z88)
        # Only the small ones: the fuzzer mutates inputs up to its largest
        # seed, and the large test files (hundreds of thousands of entities
        # to time the painters) would make each input cost as much.
        for kind in $kinds; do
          find "${seed_folders[@]}" -name "*.$kind" -type f -size -$((FUZZ_SEED_KB + 1))k \
            -exec cp -t "build-fuzz/seeds/$name" {} + 2>/dev/null || true
        done
        seeds+=("build-fuzz/seeds/$name")
      fi
      # A target's dictionary (the words of its format) beside its source.
      options=()
      [ -f "fuzz/$name.dict" ] && options=("-dict=fuzz/$name.dict")
      # The drawing readers' targets reach some hundred thousand features an
      # input: the entropic schedule's bookkeeping of them costs more than
      # the input (fuzz_dxf ran 25-35 inputs a second with it, 150 without).
      case $name in
        fuzz_dxf|fuzz_dwg_ac10*|fuzz_dwg_r12) options+=(-entropic=0) ;;
      esac
      # A drawing in text past its seeds' 31 KB only repeats their groups,
      # and costs more (92 inputs a second up to 64 KB, 121 up to 32 KB).
      max_len=$((FUZZ_SEED_KB * 1024))
      [ "$name" = fuzz_dxf ] && max_len=32768
      if [ "$1" = fuzz ]; then
        "$f" -max_total_time="$secs" -rss_limit_mb=2048 -max_len=$max_len "${options[@]}" \
          "build-fuzz/corpus/$name" "${seeds[@]}"
      else
        # Each seed's time, the slowest first: all run twice in one process,
        # the second time kept (the first pays for the process's one-time
        # set-up, the fonts and the selection matrix).
        files=()
        for s in "${seeds[@]}"; do
          while IFS= read -r -d '' file; do files+=("$file"); done < <(find "$s" -type f -print0 | sort -z)
        done
        [ ${#files[@]} -gt 0 ] || continue
        echo "== $name: ${#files[@]} seeds"
        log="build-fuzz/seed-times-$name.log"
        status=0
        "$f" -rss_limit_mb=2048 "${files[@]}" "${files[@]}" >"$log" 2>&1 || status=$?
        sed -n 's/^Executed \(.*\) in \([0-9]*\) ms$/\1\t\2/p' "$log" |
          awk -F '\t' '{ ms[$1] = $2 } END { for (f in ms) printf "  %6d ms  %s\n", ms[f], f }' | sort -rn
        [ $status -eq 0 ] || echo "  stopped on a seed (exit $status): see $log"
      fi
    done
    ;;
  *)
    echo "usage: ./do run | test | asan | bench | fuzz [seconds] [target...] | fuzz-seeds [target...]" >&2
    exit 2
    ;;
esac
