#!/bin/sh
# firmlift-console.exe, the terminal wizard on the Windows console, under wine: scripted runs against
# firmlift-sim on COM5, the link $WINEPREFIX/dosdevices/com5 to the simulator's pseudo-terminal.
#  1. A reference unit ("Golden System") is refused with exit status 4 and nothing is loaded.
#  2. A whole upgrade of a family-16 instrument whose calibration must be saved and written
#     back: every record is loaded, the NVRAM is as before, no temporary file is left, exit
#     status 0.
#  3. On a console (wine's, on a pseudo-terminal made by script(1)): colour unless NO_COLOR is
#     set, and Ctrl-C at a prompt ends the wizard as cancelled (exit status 3).
#  4. The run without a person at the keyboard (--port ... --json): a reference unit refused with
#     exit status 4, then a whole upgrade with exit status 0; the JSON result on the last line
#     of standard output says so field by field.
#  5. Two instruments at once (--port COM5 --port COM6 --json), the second on COM6: both
#     completed with exit status 0, a row for each in the table and in the JSON result, both
#     flashes holding the image; then the same with the instrument on COM6 falling silent in
#     the download: the one on COM5 completes, exit status 1, and the JSON row of COM6 says it
#     failed and where its saved data are; and on a console, Ctrl-C while both are connecting:
#     each ends as cancelled (exit status 3) with nothing loaded.
#  6. The check before an upgrade (--check --port COM5): the report, exit status 0, and an
#     instrument left as it was (no engineering mode, no setting kept).
#  7. A folder and a user outside the ANSI code page: from a setup folder named in Cyrillic, for
#     a user "Łukasz Wójcik" (the profile, the temporary folder and the local application data
#     under that name), --check and a whole upgrade (--json) with exit status 0, the session log,
#     the saved data and the archive in that user's folders, the setup folder also given by name
#     on the command line (--setup); then, with the temporary folder read-only, a clear message
#     naming it and exit status 5, nothing sent to the instrument.
# Cases 2 to 7 run in real time and get a second attempt after a first failure, which is shown.
# Called by tests/wine/run.sh, with WINEPREFIX set and the run's wine server up; a case that
# passes only on its second attempt is noted in the file FIRMLIFT_TEST_NOTES names.
# Usage: tests/wine/console.sh EXE SIM
set -eu
EXE="$(realpath "$1")"
SIM="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
LINK="$WINEPREFIX/dosdevices/com5"
# Records of the test image (32 bytes each).
RECORDS=60

dir="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-wine.XXXXXX")"
sim_pid=""
failures=0
cleanup() {
  stop_sim
  stop_second_sim
  # A folder made read-only by case 7 (the attribute binds root too) is made removable again.
  [ -z "${readonly_folder:-}" ] || chattr -i "$readonly_folder" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

. "$here/simulator.sh"

# Runs the wizard on a console in the work directory (with an extra VAR=VALUE in its
# environment, if given), waits for its first prompt, types Ctrl-C and waits for its end. The
# output is read through a pipe as it comes: nothing polls. The console and everything on it
# live in a session of their own (setsid). Sets console_status to the wizard's exit status, or
# "none" when its console never showed the first prompt. console_args, when set, are the
# program's arguments, and console_wait_for the text the Ctrl-C waits for in place of the prompt.
# script(1) runs its command in $SHELL, or in /bin/sh where SHELL is unset: wine is exec'ed, so
# that it leads the console's session whatever the shell. With dash left in between, the Ctrl-C
# did not end the wizard, and a SIGINT reached this script's own process group instead.
console_run() {
  rm -f "$dir/in.fifo" "$dir/out.fifo" "$dir/console-status"
  mkfifo "$dir/in.fifo" "$dir/out.fifo"
  # The status is taken with || so that set -e does not end the subshell before it is noted.
  (run_status=0
   cd "$dir/work" && env ${1:+"$1"} timeout 120 setsid script -qefc "exec wine '$EXE' ${console_args:-}" /dev/null \
     < "$dir/in.fifo" > "$dir/out.fifo" 2>&1 || run_status=$?
   echo "$run_status" > "$dir/console-status") &
  console_pid=$!
  exec 4> "$dir/in.fifo" 5< "$dir/out.fifo"
  : > "$dir/out.txt"
  prompted=no
  while IFS= read -r line <&5; do
    printf '%s\n' "$line" >> "$dir/out.txt"
    case "$line" in *"${console_wait_for:-Type one of}"*) prompted=yes; break ;; esac
  done
  # The console is gone when the prompt never came: nothing would read the Ctrl-C.
  if [ "$prompted" = yes ]; then printf '\003' >&4 || true; fi
  cat <&5 >> "$dir/out.txt" || true
  exec 4>&- 5<&-
  wait "$console_pid" || true
  console_status="$(cat "$dir/console-status" 2>/dev/null || echo none)"
  [ "$prompted" = yes ] || console_status=none
}

# One console run, which must end as cancelled (status 3). This script ignores SIGINT (and SIGPIPE,
# should the console end early) meanwhile, so that the Ctrl-C typed there can end nothing here.
console_attempt() {
  trap '' INT PIPE
  console_run "$@"
  trap - INT PIPE
  [ "$console_status" = 3 ] || fail "firmlift-console.exe on the console${1:+ ($1)} ended with status $console_status"
}

# Runs firmlift-console.exe in the work directory with the arguments given after the exit status it
# must end with (first), no standard input; standard output into out.txt, standard error into
# err.txt.
run_program() {
  expected="$1"
  shift
  status=0
  (cd "$dir/work" && timeout 300 wine "$EXE" "$@" < /dev/null > "$dir/out.txt" 2> "$dir/err.txt") || status=$?
  # wine's console writes line ends as CR LF.
  tr -d '\r' < "$dir/out.txt" > "$dir/out.tmp" && mv "$dir/out.tmp" "$dir/out.txt"
  if [ "$status" -ne "$expected" ]; then
    fail "firmlift-console.exe $* ended with status $status, not $expected"
    cat "$dir/err.txt" >&2
  fi
}

# The JSON result, the last line of standard output, holds each "key":value given.
expect_json() {
  result="$(tail -n 1 "$dir/out.txt")"
  case "$result" in "{"*"}") ;; *) fail "the last line of the output is no JSON object: $result"; return ;; esac
  for pair in "$@"; do
    case "$result" in *"$pair"*) ;; *) fail "no $pair in the JSON result: $result" ;; esac
  done
}

# What firmlift-sim received from the program holds none of the words given.
expect_not_received() {
  for word in "$@"; do
    if grep -F " << " "$dir/transcript.txt" | grep -qF -- "$word"; then fail "the instrument received $word"; fi
  done
}

# Runs the wizard in the work directory with the script as its standard input; it must end
# with the exit status given second.
run_wizard() {
  status=0
  (cd "$dir/work" && printf '%b' "$1" | timeout 300 wine "$EXE" > "$dir/out.txt" 2>&1) || status=$?
  if [ "$status" -ne "$2" ]; then
    fail "firmlift-console.exe ended with status $status, not $2"
  fi
}

# The flash a simulator wrote out holds the data of the image's S2 records, byte for byte.
expect_flash_holds_image() {
  image_data="$(grep '^S2' "$dir/work/firmware.hex" | tr -d '\r' | sed 's/^S2........//; s/..$//' | tr -d '\n')"
  flash_data="$(od -An -v -tx1 "$1" | tr -d ' \n' | tr 'a-f' 'A-F')"
  [ -n "$image_data" ] && [ "$flash_data" = "$image_data" ] || fail "the flash in $(basename "$1") does not hold the image"
}

expect_output() {
  grep -qF -- "$1" "$dir/out.txt" || fail "no \"$1\" in the output"
}

# What the last run left: the end of the wizard's output and, when the case ran the simulator,
# the end of its transcript (lines cut short: records are long) and its final state.
show_run() {
  echo "--- output of firmlift-console.exe ($case_name), last lines ---" >&2
  tail -n 40 "$dir/out.txt" >&2
  [ -f "$dir/state.txt" ] || return 0
  echo "--- transcript of firmlift-sim, last lines ---" >&2
  tail -n 40 "$dir/transcript.txt" 2>/dev/null | cut -c1-160 >&2 || true
  echo "--- state of firmlift-sim ---" >&2
  cat "$dir/state.txt" >&2 || true
}

show_on_failure() {
  if [ "$failures" -ne 0 ]; then show_run; fi
}

# Runs an attempt (a function and its arguments) of the current case. The cases run in real
# time under an emulator, where a busy machine can upset their timing: an attempt that fails is
# shown and run once more, after the temporary files it left are removed (the next run would
# otherwise be asked about them). Only the failures of the second attempt count.
with_second_attempt() {
  failures_before=$failures
  "$@"
  if [ "$failures" -ne "$failures_before" ]; then
    echo "firmlift-console.exe under wine ($case_name${2:+, $2}): failed on a first attempt, run once more; the first attempt:" >&2
    show_run
    failures=$failures_before
    find "$WINEPREFIX/drive_c/users" -name 'quorva_*.tmp' -exec rm -f {} + 2>/dev/null || true
    "$@"
    # A pass on the second attempt is listed in the summary of the run (FIRMLIFT_TEST_NOTES).
    if [ "$failures" -eq "$failures_before" ] && [ -n "${FIRMLIFT_TEST_NOTES:-}" ]; then
      echo "second attempt: firmlift-console.exe under wine, $case_name${2:+, $2}" >> "$FIRMLIFT_TEST_NOTES"
    fi
  fi
}

mkdir -p "$dir/work"
cat > "$dir/work/setup.ini" <<INI
[Setup]
Unit=Keelmark
Version=16.31
BootVersion=1.12
File=firmware.hex
Default Rate=9600
Comm Timeout=2000
INI
sh "$here/../../demo/make-image.sh" "$RECORDS" > "$dir/work/firmware.hex"
echo "Firmware release notes" > "$dir/work/README.TXT"
to_connection_page='next\nnext\nport COM5\n'

case_name="reference unit refused"
start_sim --fast --golden
run_wizard "${to_connection_page}connect\nnext\nnext\n\n" 4
stop_sim
expect_output "Lamp: GREEN"
expect_output "Unable to upgrade firmware."
expect_output "This is a Golden System. Do not change it."
expect_state "records-accepted: 0"
show_on_failure
[ "$failures" -eq 0 ] && echo "firmlift-console.exe under wine: $case_name: OK"

# One whole upgrade, from an instrument started anew; its failures are counted.
upgrade_attempt() {
  start_sim --fast --firmware 16.05
  stop_sim
  cp "$dir/nvram.txt" "$dir/nvram-before.txt"
  start_sim --fast --firmware 16.05 --loaded-firmware 16.31
  run_wizard "${to_connection_page}connect\nnext\nbaud 115200\nnext\nfinish\n" 0
  stop_sim
  expect_output "Updating Keelmark 16.05 with Keelmark 16.31."
  expect_output "Saving system calibration data"
  expect_output "Download: 100%"
  expect_output "Firmware installation completed"
  expect_state "application: complete"
  expect_state "firmware: 16.31"
  expect_state "flash-bytes: $((RECORDS * 32))"
  expect_flash_holds_image "$dir/flash.bin"
  expect_state "kept: 9600 8N1"
  cmp -s "$dir/nvram-before.txt" "$dir/nvram.txt" || fail "the NVRAM differs from before the upgrade"
  left="$(find "$WINEPREFIX/drive_c/users" -name 'quorva_*.tmp' 2>/dev/null)"
  [ -z "$left" ] || fail "temporary files left: $left"
}

case_name="whole upgrade keeping the calibration"
with_second_attempt upgrade_attempt
show_on_failure
[ "$failures" -eq 0 ] && echo "firmlift-console.exe under wine: $case_name: OK"

# The run without a person at the keyboard: a refusal, then a whole upgrade.
batch_refused_attempt() {
  start_sim --fast --golden
  run_program 4 --port COM5 --json
  stop_sim
  expect_json '"outcome":"refused"' '"exit_status":4' '"serial_number":2013' '"firmware_loaded":false'
  expect_state "records-accepted: 0"
}

batch_upgrade_attempt() {
  # Saved data an earlier case left would stop the run before the upgrade (as it must): this
  # case starts without any.
  find "$WINEPREFIX/drive_c/users" -name 'quorva_*.tmp' -exec rm -f {} + 2>/dev/null || true
  start_sim --fast --firmware 16.05
  stop_sim
  cp "$dir/nvram.txt" "$dir/nvram-before.txt"
  start_sim --fast --firmware 16.05 --loaded-firmware 16.31
  run_program 0 --port COM5 --upgrade-rate 115200 --json
  stop_sim
  expect_json '"outcome":"completed"' '"exit_status":0' '"port":"COM5"' '"serial_number":4471' \
    '"firmware_before":"16.05"' '"firmware_after":"16.31"' '"firmware_loaded":true' \
    '"backup_procedure":"block-read"' '"verified":{"firmware":true' '"saved_data":[]'
  expect_state "firmware: 16.31"
  expect_state "flash-bytes: $((RECORDS * 32))"
  expect_state "kept: 9600 8N1"
  cmp -s "$dir/nvram-before.txt" "$dir/nvram.txt" || fail "the NVRAM differs from before the upgrade"
}

case_name="run without a person at the keyboard"
with_second_attempt batch_refused_attempt
with_second_attempt batch_upgrade_attempt
show_on_failure
[ "$failures" -eq 0 ] && echo "firmlift-console.exe under wine: $case_name: OK"

# Two instruments at once, serial numbers 4481 on COM5 and 4482 on COM6; the one on COM6 falls
# silent in the download when the first argument is "silent".
several_ports_attempt() {
  find "$WINEPREFIX/drive_c/users" -name 'quorva_*.tmp' -exec rm -f {} + 2>/dev/null || true
  start_sim --fast --firmware 16.05 --loaded-firmware 16.31 --serial 4481
  if [ "$1" = silent ]; then
    start_second_sim --fast --firmware 16.05 --loaded-firmware 16.31 --serial 4482 --fault silence:RECORD:20
    run_program 1 --port COM5 --port COM6 --json
  else
    start_second_sim --fast --firmware 16.05 --loaded-firmware 16.31 --serial 4482
    run_program 0 --port COM5 --port COM6 --json
  fi
  stop_sim
  stop_second_sim
  # COM5 completes either way: its table row, its JSON row (its own result inside), its flash.
  grep -Eq '^COM5 +4481 +16\.05 +16\.31 +yes ' "$dir/out.txt" || fail "no completed row of COM5 in the table"
  expect_json '"port":"COM5","saved_data_folder":"' '\\ports\\COM%35","worker":"exited","worker_note":null,"exit_status":0,"outcome":"completed"' \
    '"serial_number":4481' '"serial_number":4482'
  expect_state "firmware: 16.31"
  expect_flash_holds_image "$dir/flash.bin"
  if [ "$1" = silent ]; then
    expect_json '"outcome":"failed","exit_status":1' \
      '\\ports\\COM%36","worker":"exited","worker_note":null,"exit_status":1,"outcome":"failed"' \
      '"stopped_in":"download"'
    grep -Eq '^COM6 +4482 +16\.05 +' "$dir/out.txt" || fail "no row of COM6 in the table"
    expect_output "COM6: failed in download"
    # Its calibration is kept in its port's own folder for the next run.
    saved="$(find "$WINEPREFIX/drive_c/users" -path '*ports/COM%36/quorva_flash.tmp' 2>/dev/null)"
    [ -n "$saved" ] || fail "no saved calibration in the folder of COM6"
  else
    expect_json '"outcome":"completed","exit_status":0' \
      '\\ports\\COM%36","worker":"exited","worker_note":null,"exit_status":0,"outcome":"completed"'
    grep -Eq '^COM6 +4482 +16\.05 +16\.31 +yes ' "$dir/out.txt" || fail "no completed row of COM6 in the table"
    expect_second_state "firmware: 16.31"
    expect_flash_holds_image "$dir/second-flash.bin"
  fi
}

# Ctrl-C on the console while two instruments are being connected: passed on to both workers,
# each of which ends as cancelled before anything is loaded.
several_ports_ctrl_c_attempt() {
  # The silent case before leaves saved data in the folder of COM6, which a run would rightly
  # stop at, needing a decision, before the Ctrl-C this case is about.
  find "$WINEPREFIX/drive_c/users" -name 'quorva_*.tmp*' -exec rm -f {} + 2>/dev/null || true
  start_sim --fast --firmware 16.05 --loaded-firmware 16.31 --serial 4481
  start_second_sim --fast --firmware 16.05 --loaded-firmware 16.31 --serial 4482
  trap '' INT PIPE
  console_args="--port COM5 --port COM6"
  console_wait_for="COM6: connect"
  console_run
  console_args=""
  console_wait_for=""
  trap - INT PIPE
  stop_sim
  stop_second_sim
  [ "$console_status" = 3 ] || fail "the run of two ports on the console ended with status $console_status"
  expect_output "Interrupted: the request was passed on to every port's run"
  # The table's rows (the lines of the ports above them say "COM5: ...").
  grep -aEq 'COM5 +[-0-9]+ .* cancelled' "$dir/out.txt" || fail "no cancelled row of COM5 in the table"
  grep -aEq 'COM6 +[-0-9]+ .* cancelled' "$dir/out.txt" || fail "no cancelled row of COM6 in the table"
  expect_state "records-accepted: 0"
  expect_second_state "records-accepted: 0"
}

case_name="two instruments at once"
with_second_attempt several_ports_attempt both
with_second_attempt several_ports_attempt silent
if command -v script >/dev/null 2>&1; then
  with_second_attempt several_ports_ctrl_c_attempt
fi
find "$WINEPREFIX/drive_c/users" -name 'quorva_*.tmp' -exec rm -f {} + 2>/dev/null || true
show_on_failure
[ "$failures" -eq 0 ] && echo "firmlift-console.exe under wine: $case_name: OK"

# The check before an upgrade: a report, and nothing changed in the instrument.
check_attempt() {
  start_sim --fast --firmware 16.05
  run_program 0 --check --port COM5
  stop_sim
  expect_output "target version: 16.31"
  expect_output "serial number: 4471"
  expect_output "firmware version: 16.05"
  expect_output "may take this firmware: yes"
  expect_not_received ENGRON CK CB PS3
  expect_state "mode: application"
  expect_state "kept: 9600 8N1"
  expect_state "records-accepted: 0"
}

case_name="check before an upgrade"
with_second_attempt check_attempt
show_on_failure
[ "$failures" -eq 0 ] && echo "firmlift-console.exe under wine: $case_name: OK"

case_name="Ctrl-C on the console"
# No simulator here: what the last one left is not shown with this case's output.
rm -f "$dir/state.txt" "$dir/transcript.txt"
if command -v script >/dev/null 2>&1; then
  bold="$(printf '\033')\[1m"
  with_second_attempt console_attempt
  expect_output "Welcome to the Firmlift Upgrade Utility"
  grep -q "$bold" "$dir/out.txt" || fail "no colour on the console"
  with_second_attempt console_attempt NO_COLOR=1
  expect_output "Welcome to the Firmlift Upgrade Utility"
  grep -q "$bold" "$dir/out.txt" && fail "colour on the console with NO_COLOR set"
  show_on_failure
  [ "$failures" -eq 0 ] && echo "firmlift-console.exe under wine: $case_name: OK"
else
  echo "firmlift-console.exe under wine: $case_name: skipped (script(1) of util-linux is missing)"
fi

# Case 7: a folder and a user outside the code page (the ANSI code page of this prefix is 1252,
# which has neither Cyrillic nor the Polish "Ł"). The user's profile, local application data and
# temporary folder are named in the prefix's registry, where a logon would put them; it runs
# last, as it leaves them so. wine reads the command line in the locale's character set: UTF-8.
user_name="Łukasz Wójcik"
profile="$WINEPREFIX/drive_c/users/$user_name"
windows_profile="C:\\users\\$user_name"
setup_folder="$dir/Прошивка ADCP"
mkdir -p "$setup_folder" "$profile/Temp" "$profile/AppData/Local"
cp "$dir/work/setup.ini" "$dir/work/firmware.hex" "$dir/work/README.TXT" "$setup_folder/"
for variable in TEMP TMP; do
  LC_ALL=C.UTF-8 wine reg add 'HKCU\Environment' /v "$variable" /d "$windows_profile\\Temp" /f >/dev/null 2>&1
done
LC_ALL=C.UTF-8 wine reg add 'HKCU\Volatile Environment' /v USERPROFILE /d "$windows_profile" /f >/dev/null 2>&1
LC_ALL=C.UTF-8 wine reg add 'HKCU\Volatile Environment' /v LOCALAPPDATA /d "$windows_profile\\AppData\\Local" /f \
  >/dev/null 2>&1

# Runs firmlift-console.exe as that user in the folder given first, with the exit status it must
# end with second and its arguments after; output as run_program's.
run_as_user() {
  folder="$1"
  expected="$2"
  shift 2
  status=0
  (cd "$folder" && LC_ALL=C.UTF-8 timeout 300 wine "$EXE" "$@" \
     < /dev/null > "$dir/out.txt" 2> "$dir/err.txt") || status=$?
  tr -d '\r' < "$dir/out.txt" > "$dir/out.tmp" && mv "$dir/out.tmp" "$dir/out.txt"
  if [ "$status" -ne "$expected" ]; then
    fail "firmlift-console.exe $* in $folder as $user_name ended with status $status, not $expected"
    cat "$dir/err.txt" >&2
  fi
}

any_script_check_attempt() {
  start_sim --fast --firmware 16.05
  run_as_user "$setup_folder" 0 --check --port COM5
  stop_sim
  expect_output "target version: 16.31"
  expect_output "may take this firmware: yes"
  expect_state "records-accepted: 0"
}

any_script_upgrade_attempt() {
  find "$profile/Temp" -name 'quorva_*.tmp*' -exec rm -f {} + 2>/dev/null || true
  rm -rf "$profile/AppData/Local/Firmlift/archive"
  start_sim --fast --firmware 16.05
  stop_sim
  cp "$dir/nvram.txt" "$dir/nvram-before.txt"
  start_sim --fast --firmware 16.05 --loaded-firmware 16.31
  # Started elsewhere, given the setup folder by its name: the name goes through the command line.
  run_as_user "$dir/work" 0 --port COM5 --upgrade-rate 115200 --json --setup "$(winepath -w "$setup_folder")"
  stop_sim
  expect_json '"outcome":"completed"' '"exit_status":0' '"firmware_after":"16.31"' '"verified":{"firmware":true'
  expect_state "firmware: 16.31"
  expect_flash_holds_image "$dir/flash.bin"
  cmp -s "$dir/nvram-before.txt" "$dir/nvram.txt" || fail "the NVRAM differs from before the upgrade"
  # The session log in the user's temporary folder names the image in the Cyrillic folder (its
  # bytes beyond ASCII escaped, as the log writes them).
  grep -qF '\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0 ADCP\\firmware.hex' "$profile/Temp/firmlift.log" 2>/dev/null ||
    fail "no session log naming the image in the setup folder in $profile/Temp"
  # The backup and the read-back in the archive under the user's local application data.
  for kind in backup readback; do
    ls -d "$profile/AppData/Local/Firmlift/archive/4471/"*"-$kind" >/dev/null 2>&1 ||
      fail "no $kind entry in the archive of $user_name"
  done
  left="$(find "$profile/Temp" -name 'quorva_*.tmp' 2>/dev/null)"
  [ -z "$left" ] || fail "temporary files left: $left"
}

# The temporary folder, where the saved data would go, read-only (an attribute that holds for
# root too): the run stops before anything changes, naming the folder; every file stays.
any_script_readonly_attempt() {
  start_sim --fast --firmware 16.05 --loaded-firmware 16.31
  run_as_user "$setup_folder" 5 --port COM5 --json
  stop_sim
  grep -qF "$user_name" "$dir/out.txt" "$dir/err.txt" || fail "the message does not name the folder of $user_name"
  expect_json '"exit_status":5'
  expect_not_received ENGRON CB PS3
  expect_state "records-accepted: 0"
}

case_name="a folder and a user outside the code page"
with_second_attempt any_script_check_attempt
with_second_attempt any_script_upgrade_attempt
if chattr +i "$profile/Temp" 2>/dev/null; then
  readonly_folder="$profile/Temp"
  with_second_attempt any_script_readonly_attempt
  chattr -i "$profile/Temp"
  readonly_folder=""
else
  echo "firmlift-console.exe under wine: $case_name: the read-only folder is skipped (chattr +i is refused here)"
fi
show_on_failure
[ "$failures" -eq 0 ] && echo "firmlift-console.exe under wine: $case_name: OK"

[ "$failures" -eq 0 ]
