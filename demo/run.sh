#!/bin/sh
# make demo: a whole upgrade of a simulated instrument, in a scratch working directory.
#  1. setup.ini, a generated S-record image and README.TXT in a fresh directory;
#  2. firmlift-sim serving the instrument (family 16, 9600 baud) on a pseudo-terminal;
#  3. firmlift run there in this terminal; the one line to type on the connection page is shown;
#  4. the simulator is stopped afterwards, what it holds is compared with what it held before
#     (image, NVRAM, matrix), and the directory removed.
build="${1:-build/default}"
here="$(cd "$(dirname "$0")" && pwd)"
for program in firmlift firmlift-sim; do
  if [ ! -x "$build/$program" ]; then
    echo "$build/$program is missing: run 'make build' first." >&2
    exit 1
  fi
done
build="$(cd "$build" && pwd)"

# Texts are wrapped at word boundaries to the terminal's width (COLUMNS, else 80, where the
# width cannot be told), one paragraph a line in this script.
columns="$(stty size 2>/dev/null < /dev/tty | cut -d ' ' -f 2)"
case "$columns" in ''|*[!0-9]*) columns="${COLUMNS:-80}" ;; esac
case "$columns" in ''|*[!0-9]*) columns=80 ;; esac
[ "$columns" -ge 20 ] || columns=20
say() {
  printf '%s\n' "$*" | fold -s -w "$columns" | sed 's/ *$//'
}

dir="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-demo.XXXXXX")" || exit 1
sim_pid=""
# The scratch folder goes at the end, unless Firmlift left saved calibration in it or the
# instrument's calibration changed: then it stays, with the simulated instrument's state.
keep=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  if [ -n "$keep" ]; then
    say "The folder $dir is kept: the saved calibration (state/), the session log and the simulated instrument's final state (state.txt, nvram-after.txt, matrix-after.txt)."
  else
    rm -rf "$dir"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# 1. The working directory of an upgrade: the setup file, the image it names, the read-me.
cat > "$dir/setup.ini" <<INI
[Setup]
Unit=Keelmark
Version=16.31
BootVersion=1.12
File=firmware.hex
Default Rate=9600
INI
sh "$here/make-image.sh" 300 > "$dir/firmware.hex"
cat > "$dir/README.TXT" <<TXT
Keelmark firmware 16.31 (demonstration image, 300 records).
The instrument is simulated by firmlift-sim; nothing real is changed.
TXT

# 2. The simulated instrument; its first line is the device to choose as the port.
# It runs in a session of its own, so that a Ctrl-C meant for the wizard does not stop it.
# Started once and stopped at once first, it tells the calibration it holds before the upgrade.
launch=""
command -v setsid >/dev/null 2>&1 && launch="setsid"
instrument="--family 16 --firmware 16.05 --loaded-firmware 16.31 --rate 9600"
start_sim() {
  rm -f "$dir/sim.out"
  # shellcheck disable=SC2086
  $launch "$build/firmlift-sim" $instrument "$@" > "$dir/sim.out" 2> "$dir/sim.err" &
  sim_pid=$!
  device=""
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    device="$(head -n 1 "$dir/sim.out" 2>/dev/null)"
    [ -n "$device" ] && break
    sleep 0.25
  done
  if [ -z "$device" ]; then
    echo "firmlift-sim did not start:" >&2
    cat "$dir/sim.err" >&2
    exit 1
  fi
}
# Stops the simulator; it writes its final state as it ends.
stop_sim() {
  kill -TERM "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  sim_pid=""
}
start_sim --nvram-out "$dir/nvram-before.txt" --matrix-out "$dir/matrix-before.txt"
stop_sim
start_sim --nvram-out "$dir/nvram-after.txt" --matrix-out "$dir/matrix-after.txt" --state-out "$dir/state.txt"

echo
say "Firmlift demonstration: a simulated Keelmark (firmware 16.05, 9600 baud) waits on $device. Go through the wizard with next; on the connection page type this line, then connect, next, and next again on the configuration page to start the upgrade:"
echo
say "    port $device"
echo
say "The temporary calibration files go to $dir/state. Type cancel to leave at any page."
echo

# 3. The wizard, in the working directory, with its temporary files kept in the scratch folder.
#    Ctrl-C belongs to the wizard (it ends it as if cancelled); this script waits for it.
trap '' INT
(cd "$dir" && XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data" exec "$build/firmlift")
status=$?
[ -n "$(find "$dir/state" -name 'quorva_*' 2>/dev/null)" ] && keep=yes
trap 'exit 130' INT
echo
case "$status" in
  0) outcome="completed" ;; 1) outcome="failed" ;; 3) outcome="cancelled" ;; 4) outcome="refused" ;;
  5) outcome="setup unusable" ;; 6) outcome="completed without calibration" ;;
  7) outcome="a decision about saved data needed" ;; *) outcome="" ;;
esac
say "firmlift ended with exit status $status${outcome:+ ($outcome)}; stopping the simulated instrument."

# 4. What the instrument holds now, against what it held before.
stop_sim
firmware="$(sed -n 's/^firmware: //p' "$dir/state.txt")"
flash_bytes="$(sed -n 's/^flash-bytes: //p' "$dir/state.txt")"
image_bytes=$((300 * 32))
say "The instrument now runs firmware ${firmware:-?}; its flash holds ${flash_bytes:-0} of the image's $image_bytes bytes."
if cmp -s "$dir/nvram-before.txt" "$dir/nvram-after.txt" && cmp -s "$dir/matrix-before.txt" "$dir/matrix-after.txt"; then
  say "Its calibration (the NVRAM parameter blocks and the transformation matrix) is the same as before."
else
  say "Its calibration differs from before the upgrade; what Firmlift saved of it stays below."
  keep=yes
fi
exit $status
