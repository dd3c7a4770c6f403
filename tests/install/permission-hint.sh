#!/bin/sh
# A serial port the user may not open, met by the program itself: `firmlift --check --port`
# on a simulated instrument's pseudo-terminal made unreadable (chmod 000) ends with exit status
# 1, and its message keeps the system's "Permission denied" and adds the line that names the
# device's group and the command that joins it. Root may open anything: run as root, the
# program runs as the user nobody (setpriv), with its folders open to that user; without
# setpriv the test is skipped there.
# Usage: permission-hint.sh FIRMLIFT FIRMLIFT_SIM SOURCE_DIR
set -u
firmlift="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; sim="$2"; source_dir="$3"
as_user=""
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null 2>&1 || { echo "root without setpriv: skipped"; exit 77; }
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
scratch="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-permission.XXXXXX")" || exit 1
sim_pid=""
cleanup() {
  [ -z "$sim_pid" ] || { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  rm -rf "$scratch"
}
trap cleanup EXIT

# The setup folder and the folders of the run, open to whoever runs the program.
cp "$source_dir/packaging/examples/setup/setup.ini" "$source_dir/packaging/examples/setup/README.TXT" "$scratch/"
sh "$source_dir/demo/make-image.sh" 20 > "$scratch/firmware.hex"
mkdir -p "$scratch/state" "$scratch/data"
chmod 755 "$scratch" && chmod 777 "$scratch/state" "$scratch/data" && chmod 644 "$scratch"/*.*

"$sim" --fast > "$scratch/sim.out" 2> "$scratch/sim.err" &
sim_pid=$!
device=""
for _ in $(seq 1 100); do
  device="$(head -n 1 "$scratch/sim.out" 2>/dev/null)"
  [ -n "$device" ] && break
  sleep 0.05
done
[ -n "$device" ] || { echo "FAIL: firmlift-sim did not start: $(cat "$scratch/sim.err")" >&2; exit 1; }
chmod 000 "$device"
group="$(stat -c %G "$device")"
[ "$group" != root ] && [ "$group" != UNKNOWN ] || group=dialout

(cd "$scratch" && HOME="$scratch" XDG_STATE_HOME="$scratch/state" XDG_DATA_HOME="$scratch/data" \
  timeout 60 $as_user "$firmlift" --check --port "$device" < /dev/null > "$scratch/out" 2>&1)
status=$?
failures=0
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, not 1" >&2; failures=1; }
grep -q "The port $device could not be opened: Permission denied" "$scratch/out" ||
  { echo "FAIL: the system's text is not kept" >&2; failures=1; }
grep -q "^Your user may not open $device: .*sudo usermod -aG $group \$USER), then log out and in again\.\$" "$scratch/out" ||
  { echo "FAIL: no line names the group $group and the command that joins it" >&2; failures=1; }
[ "$failures" -eq 0 ] || { cat "$scratch/out" >&2; exit 1; }
echo "A port the user may not open: the system's text and the group's hint."
