#!/bin/sh
# Runs the Windows unit tests under wine: build/mingw/firmlift_tests.exe, with the Win32 serial
# device against firmlift-sim (the Linux build's) through the prefix's dosdevices links; then
# the console program build/mingw/firmlift-console.exe scripted against firmlift-sim
# (console.sh), and the native wizard build/mingw/firmlift.exe driven through its window
# messages on a virtual X server (wizard.sh; pictures of its pages in build/wine-pictures).
# One wine prefix per run, made here when missing (build/wine); the run ends its wine server.
# Usage: tests/wine/run.sh [gtest options]
set -eu
cd "$(dirname "$0")/../.."

TESTS=build/mingw/firmlift_tests.exe
PROGRAM=build/mingw/firmlift-console.exe
WIZARD=build/mingw/firmlift.exe
DRIVER=build/mingw/firmlift_wizard_driver.exe
SIM=build/default/firmlift-sim
for f in "$TESTS" "$PROGRAM" "$WIZARD" "$DRIVER" "$SIM"; do
  if [ ! -x "$f" ] && [ ! -f "$f" ]; then
    echo "tests/wine/run.sh: $f is missing (make build windows first)" >&2
    exit 2
  fi
done

export WINEPREFIX="${FIRMLIFT_WINEPREFIX:-$PWD/build/wine}"
export WINEDEBUG=-all
# No downloads of wine's optional runtimes, no window of their own.
export WINEDLLOVERRIDES="mscoree,mshtml="
export FIRMLIFT_SIM="$(realpath "$SIM")"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi

# The wine server of this run, its output dropped: it takes each simulator's pseudo-terminal as
# its controlling terminal and lists its objects on the hang-up when a simulator ends.
wineserver -k >/dev/null 2>&1 || true
# The console program and the native wizard run in fresh copies of this prefix (below), made
# while no wine server holds it.
CONSOLE_PREFIX="$WINEPREFIX-console"
WIZARD_PREFIX="$WINEPREFIX-wizard"
for copy in "$CONSOLE_PREFIX" "$WIZARD_PREFIX"; do
  rm -rf "$copy" && cp -a "$WINEPREFIX" "$copy"
done
wineserver -p >/dev/null 2>&1

# Tests that need POSIX (file paths built with '/', POSIX error texts, symbolic links) live in
# posix/ folders, which the Windows build leaves out: every test built here runs here.

# Each test that passes only on a second attempt is noted in FIRMLIFT_TEST_NOTES (make test
# prints them in its summary); run alone, this script prints them at its end.
own_notes=""
if [ -z "${FIRMLIFT_TEST_NOTES:-}" ]; then
  own_notes="$(mktemp "${TMPDIR:-/tmp}/firmlift-wine-notes.XXXXXX")"
  export FIRMLIFT_TEST_NOTES="$own_notes"
fi

# The three parts wait mostly on the serial line in real time, so they run side by side, each in
# a wine prefix of its own (its own COM5 link, wine server and temporary folder): a fresh copy of
# the prefix for the console program and one for the native wizard. Each part's output is
# kept and shown whole, in order, when all three have ended.
parts="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-wine-parts.XXXXXX")"

# The serial tests run in real time against firmlift-sim under an emulator, where a busy machine
# can upset their timing: a failed run is followed by one more run of the tests that failed
# (three at most; more failures stand as they are). Both runs are shown.
unit_tests() {
  status=0
  log="$parts/unit-run.txt"
  wine "$TESTS" "$@" > "$log" 2>&1 || status=$?
  cat "$log"
  if [ "$status" -ne 0 ]; then
    failed="$(sed -n 's/^\[  FAILED  \] \([^ ,]*\),* .*(.*ms)$/\1/p' "$log" | sort -u)"
    count="$(printf '%s\n' "$failed" | grep -c . || true)"
    if [ "$count" -ge 1 ] && [ "$count" -le 3 ]; then
      echo "Running the $count failed Windows test(s) once more:"
      status=0
      wine "$TESTS" "--gtest_filter=$(printf '%s' "$failed" | tr '\n' ':')" > "$log" 2>&1 || status=$?
      cat "$log"
      again="$(sed -n 's/^\[  FAILED  \] \([^ ,]*\),* .*(.*ms)$/\1/p' "$log" | sort -u)"
      for name in $failed; do
        if ! printf '%s\n' "$again" | grep -qxF "$name" && grep -qF "[       OK ] $name " "$log"; then
          echo "second attempt: Windows unit test $name" >> "$FIRMLIFT_TEST_NOTES"
        fi
      done
    fi
  fi
  return "$status"
}

console_tests() {
  export WINEPREFIX="$CONSOLE_PREFIX"
  wineserver -p >/dev/null 2>&1
  status=0
  tests/wine/console.sh "$PROGRAM" "$SIM" || status=$?
  wineserver -k >/dev/null 2>&1 || true
  return "$status"
}

# The native wizard needs a display: a virtual X server of its own unless one is given.
wizard_tests() {
  export WINEPREFIX="$WIZARD_PREFIX"
  status=0
  if [ -n "${DISPLAY:-}" ]; then
    tests/wine/wizard.sh "$WIZARD" "$DRIVER" "$SIM" build/wine-pictures || status=$?
  elif command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" tests/wine/wizard.sh "$WIZARD" "$DRIVER" "$SIM" build/wine-pictures || status=$?
  else
    echo "tests/wine/run.sh: no X display and no xvfb-run: the native wizard's tests are skipped (apt-get install xvfb)" >&2
  fi
  WINEPREFIX="$WIZARD_PREFIX" wineserver -k >/dev/null 2>&1 || true
  return "$status"
}

unit_tests "$@" > "$parts/unit.txt" 2>&1 &
unit_pid=$!
console_tests > "$parts/console.txt" 2>&1 &
console_pid=$!
wizard_tests > "$parts/wizard.txt" 2>&1 &
wizard_pid=$!
status=0
wait "$unit_pid" || status=$?
cat "$parts/unit.txt"
wait "$console_pid" || status=$?
cat "$parts/console.txt"
wait "$wizard_pid" || status=$?
cat "$parts/wizard.txt"
rm -rf "$parts"
wineserver -k >/dev/null 2>&1 || true
if [ -n "$own_notes" ]; then
  if [ -s "$own_notes" ]; then
    echo "Passed only on a second attempt:"
    sed 's/^second attempt: /  /' "$own_notes"
  fi
  rm -f "$own_notes"
fi
exit $status
