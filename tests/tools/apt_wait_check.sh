#!/usr/bin/env bash
# ./do's wait for a package manager that another installation holds, against
# a stand-in apt-get that is never given the lock: it waits as long as it is
# told to (DPkg::Lock::Timeout), as apt does, and then fails saying the lock
# is held. ./do run must give up after about APT_LOCK_WAIT seconds of the
# clock, however long each try takes, saying what to do.
#   apt_wait_check.sh [APT_LOCK_WAIT]   (default 30)
# Prints the seconds waited; exits 1 when ./do waited much longer or
# shorter, or did not say so. Run by hand (no CTest entry): it takes
# APT_LOCK_WAIT seconds.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
LIMIT=${1:-30}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir "$WORK/bin"
# Every package missing, so that ./do run asks for them.
printf '#!/bin/sh\nexit 1\n' >"$WORK/bin/dpkg-query"
# Not root: the stand-in sudo runs the command as it is.
printf '#!/bin/sh\nexec "$@"\n' >"$WORK/bin/sudo"
cat >"$WORK/bin/apt-get" <<'SH'
#!/bin/sh
wait=0
for a in "$@"; do
  case "$a" in DPkg::Lock::Timeout=*) wait=${a#DPkg::Lock::Timeout=} ;; esac
done
echo "try $wait" >>"$APT_TRIES"
sleep "$wait"
echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)" >&2
exit 100
SH
chmod +x "$WORK/bin/"*

START=$SECONDS
APT_TRIES="$WORK/tries" APT_LOCK_WAIT=$LIMIT PATH="$WORK/bin:$PATH" "$ROOT/do" run >"$WORK/out" 2>&1
RC=$?
WAITED=$((SECONDS - START))
TRIES=$(wc -l <"$WORK/tries")
echo "./do gave up after $WAITED s (APT_LOCK_WAIT=$LIMIT s), $TRIES tries, exit code $RC"
[ $RC -ne 0 ] || { echo "FAILED: ./do went on"; exit 1; }
grep -q "still busy with another installation" "$WORK/out" || { cat "$WORK/out"; echo "FAILED: not said"; exit 1; }
# One try of apt's own wait and one second of the clock's rounding beyond the limit at most.
[ $WAITED -ge "$LIMIT" ] && [ $WAITED -le $((LIMIT + 12)) ] || { echo "FAILED: waited $WAITED s"; exit 1; }
echo "OK"
