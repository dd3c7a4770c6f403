#!/bin/sh
# firmlift.exe, the native wizard, under wine on a virtual X server: the driver
# (firmlift_wizard_driver.exe) clicks through its pages against firmlift-sim on COM5, the link
# $WINEPREFIX/dosdevices/com5 to the simulator's pseudo-terminal, and takes a picture of each
# page, of the detection dialog and of a message box into build/wine-pictures (BMP, and PNG
# when ImageMagick's convert is there). A blank picture or a control whose text is cut off
# fails its case.
#  1. upgrade: welcome, export notice, connect (Enter before a port is chosen stays on the page;
#     Next the default button once connected),
#     the upgrade rate moved to 115200, the whole upgrade of a family-16 instrument that loses
#     its calibration and matrix in the download; the configuration run and the download each
#     show their stage and its seconds (two pictures a second apart differ), the close box in
#     the download says why not and for how long; the finish page names what was verified and
#     the log; the flash holds the image, the NVRAM and the matrix are as before, no temporary
#     file is left, exit status 0.
#  2. failed-upgrade: the instrument falls silent in the download; the message names the saved
#     data, which stay, the finish page repeats it with what to do and the log, and the exit
#     status is 1.
#  3. detection-cancel: a target without the export notice; the detection's trials, its Cancel,
#     the connect that follows at the unchanged settings, Connect the default button and Enter
#     staying on the page, then Cancel: exit status 3.
#  3. and 4. end with the summary of a cancelled run in a box, which OK closes.
#  4. boot-firmware: the upgrade rate list is disabled; closing the window ends as cancelled.
#  5. busy-port: the driver holds COM5 as another run of Firmlift holds a port it works on;
#     Connect says the port could not be opened and why, nothing reaches the instrument, and
#     Cancel ends the run as cancelled: exit status 3.
#  6. vanished-port: the simulator, and its pseudo-terminal with it, goes while records are
#     sent; the sheet keeps answering, the message and then the finish page name the saved data,
#     which stay, and the exit status is 1.
# Each case runs in real time and gets a second attempt after a first failure, which is shown.
# Called by tests/wine/run.sh inside xvfb-run, with WINEPREFIX set.
# Usage: tests/wine/wizard.sh WIZARD_EXE DRIVER_EXE SIM PICTURE_DIR
# FIRMLIFT_WIZARD_CASES, when set, names the cases to run (words of the list above, e.g.
# "busy-port vanished-port"); the others are left out and said to be.
set -eu
EXE="$(realpath "$1")"
DRIVER="$(realpath "$2")"
SIM="$(realpath "$3")"
mkdir -p "$4"
PICTURES="$(realpath "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
LINK="$WINEPREFIX/dosdevices/com5"
# Records of the test image (32 bytes each).
RECORDS=60

dir="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-wizard.XXXXXX")"
sim_pid=""
failures=0
cleanup() {
  stop_sim
  rm -rf "$dir"
}
trap cleanup EXIT
. "$here/simulator.sh"

# The wine server of these runs uses this X display (a server started before it may not).
wineserver -k >/dev/null 2>&1 || true
wineserver -p >/dev/null 2>&1

temporary_files() {
  find "$WINEPREFIX/drive_c/users" -name 'quorva_*.tmp' 2>/dev/null
}

# Runs the driver on a case in a work folder; its report goes to $dir/out.txt.
drive() {
  status=0
  timeout 600 wine "$DRIVER" "$1" "$(winepath -w "$EXE")" "$(winepath -w "$dir/$2")" "$(winepath -w "$PICTURES")" \
    "$(stat -c %s "$dir/$2/firmware.hex")" > "$dir/out.txt" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the driver ended with status $status"
}

show_run() {
  echo "--- driver ($case_name) ---" >&2
  cat "$dir/out.txt" >&2
  [ -f "$dir/state.txt" ] || return 0
  echo "--- transcript of firmlift-sim, last lines ---" >&2
  tail -n 30 "$dir/transcript.txt" 2>/dev/null | cut -c1-160 >&2 || true
  echo "--- state of firmlift-sim ---" >&2
  cat "$dir/state.txt" >&2 || true
}

# Runs an attempt of the current case, and once more after a failure (real time under an
# emulator on a busy machine); only the second attempt's failures count.
with_second_attempt() {
  failures_before=$failures
  "$@"
  if [ "$failures" -ne "$failures_before" ]; then
    echo "firmlift.exe under wine ($case_name): failed on a first attempt, run once more; the first attempt:" >&2
    first_failed=yes
    show_run
    failures=$failures_before
    temporary_files | xargs -r rm -f
    "$@"
  fi
  if [ "$failures" -ne "$failures_before" ]; then
    show_run
  else
    echo "firmlift.exe under wine: $case_name: OK"
    if [ -n "${first_failed:-}" ] && [ -n "${FIRMLIFT_TEST_NOTES:-}" ]; then
      echo "second attempt: firmlift.exe (the native wizard) under wine, $case_name" >> "$FIRMLIFT_TEST_NOTES"
    fi
  fi
  first_failed=""
}

# Two work folders: a target of a family with the export notice (16), and one without (23).
for target in 16.31 23.10; do
  mkdir -p "$dir/work-$target"
  cat > "$dir/work-$target/setup.ini" <<INI
[Setup]
Unit=Keelmark
Version=$target
BootVersion=1.12
File=firmware.hex
Default Rate=9600
Comm Timeout=2000
INI
  sh "$here/../../demo/make-image.sh" "$RECORDS" > "$dir/work-$target/firmware.hex"
  echo "Firmware release notes" > "$dir/work-$target/README.TXT"
done

upgrade_attempt() {
  # One instrument kept in a state file across both runs: the matrix is read from it.
  rm -f "$dir/instrument.txt"
  start_sim --fast --firmware 16.03 --loaded-firmware 16.31 --state "$dir/instrument.txt"
  stop_sim
  cp "$dir/nvram.txt" "$dir/nvram-before.txt"
  grep '^matrix:' "$dir/instrument.txt" > "$dir/matrix-before.txt" || fail "no matrix in the instrument's state"
  # The listings answer late and each record takes a while to program, so that the configuration
  # run and the download last long enough for two pictures a second apart.
  start_sim --fast --firmware 16.03 --loaded-firmware 16.31 --state "$dir/instrument.txt" --delay PS=1200 \
    --record-program 60
  drive upgrade work-16.31
  stop_sim
  expect_state "application: complete"
  expect_state "firmware: 16.31"
  expect_state "flash-bytes: $((RECORDS * 32))"
  # Back at the rate the user connected at, after the upgrade ran at 115200.
  expect_state "kept: 9600 8N1"
  image_data="$(grep '^S2' "$dir/work-16.31/firmware.hex" | tr -d '\r' | sed 's/^S2........//; s/..$//' | tr -d '\n')"
  flash_data="$(od -An -v -tx1 "$dir/flash.bin" | tr -d ' \n' | tr 'a-f' 'A-F')"
  [ -n "$image_data" ] && [ "$flash_data" = "$image_data" ] || fail "the flash does not hold the image"
  cmp -s "$dir/nvram-before.txt" "$dir/nvram.txt" || fail "the NVRAM differs from before the upgrade"
  grep -qxF -f "$dir/matrix-before.txt" "$dir/instrument.txt" || fail "the matrix differs from before the upgrade"
  left="$(temporary_files)"
  [ -z "$left" ] || fail "temporary files left: $left"
}

failed_attempt() {
  start_sim --fast --firmware 16.03 --loaded-firmware 16.31 --fault silence:RECORD:20
  drive failed-upgrade work-16.31
  stop_sim
  [ -n "$(temporary_files)" ] || fail "the saved calibration was not kept"
  temporary_files | xargs -r rm -f
}

detection_attempt() {
  start_sim --fast --rate 115200
  drive detection-cancel work-23.10
  stop_sim
}

busy_attempt() {
  start_sim --fast --firmware 16.03 --loaded-firmware 16.31
  drive busy-port work-16.31
  stop_sim
  # Not one byte reached the instrument through the port another program held.
  [ ! -s "$dir/transcript.txt" ] || fail "bytes reached the instrument through a port in use"
}

vanished_attempt() {
  # Each record takes a while to program, so the download lasts long enough to pull the port.
  start_sim --fast --firmware 16.03 --loaded-firmware 16.31 --record-program 100
  rm -f "$dir/out.txt"
  timeout 600 wine "$DRIVER" vanished-port "$(winepath -w "$EXE")" "$(winepath -w "$dir/work-16.31")" \
    "$(winepath -w "$PICTURES")" "$(stat -c %s "$dir/work-16.31/firmware.hex")" > "$dir/out.txt" 2>&1 &
  driver_pid=$!
  # The simulator goes as soon as the driver says that records go out: its report is looked at
  # in slices of 0.1 s while the driver runs.
  while kill -0 "$driver_pid" 2>/dev/null && ! grep -q '^download begun' "$dir/out.txt" 2>/dev/null; do sleep 0.1; done
  stop_sim
  status=0
  wait "$driver_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the driver ended with status $status"
  [ -n "$(temporary_files)" ] || fail "the saved calibration was not kept"
  temporary_files | xargs -r rm -f
}

boot_attempt() {
  start_sim --fast --boot-firmware
  drive boot-firmware work-16.31
  stop_sim
}

# Runs a case unless FIRMLIFT_WIZARD_CASES leaves it out.
run_case() {
  case_name="$2"
  case " ${FIRMLIFT_WIZARD_CASES:-$1} " in
    *" $1 "*) with_second_attempt "$3" ;;
    *) echo "firmlift.exe under wine: $case_name: not chosen (FIRMLIFT_WIZARD_CASES)" ;;
  esac
}

run_case upgrade "whole upgrade" upgrade_attempt
run_case failed-upgrade "failed upgrade" failed_attempt
run_case detection-cancel "detection and cancel" detection_attempt
run_case boot-firmware "boot firmware" boot_attempt
run_case busy-port "port held by another program" busy_attempt
run_case vanished-port "port gone during the upgrade" vanished_attempt

# The pictures for people: PNG beside each BMP.
if command -v convert >/dev/null 2>&1; then
  for picture in "$PICTURES"/*.bmp; do
    [ -f "$picture" ] && convert "$picture" "${picture%.bmp}.png" 2>/dev/null || true
  done
fi
echo "Pictures of the native wizard: $PICTURES"
[ "$failures" -eq 0 ]
