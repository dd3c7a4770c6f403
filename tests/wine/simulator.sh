# Shell helpers of the wine scripts (sourced): firmlift-sim on COM5 of the wine prefix (and a
# second one on COM6 for the runs of several ports), and the count of failed checks. Needs SIM
# (the simulator), LINK (the prefix's dosdevices/com5), dir (the scratch folder: the final
# state, NVRAM, flash and transcript go there, the second simulator's with "second-" before
# their names), case_name and failures.

# Every simulator here runs with --fast: it sends each reply whole with its prompt last, so the
# program under test is told its line goes quiet at once (a real line is given 2 s; the same
# value as tests/support/SimulatorQuietLine.h). Wine passes the variable on to the program.
export FIRMLIFT_QUIET_LINE_MS=250

# Serves a simulator on a COM port's link with scenario options: LINK, the prefix of its files
# in $dir, the descriptor its first line is read through (kept open while it runs), then the
# options. Its first line (the device) says it is serving; served_pid is its process.
serve_sim() {
  link="$1" prefix="$2" fd="$3"
  shift 3
  rm -f "$dir/${prefix}sim.fifo" && mkfifo "$dir/${prefix}sim.fifo"
  "$SIM" "$@" --link "$link" --nvram-out "$dir/${prefix}nvram.txt" --state-out "$dir/${prefix}state.txt" \
    --flash-out "$dir/${prefix}flash.bin" --transcript-out "$dir/${prefix}transcript.txt" \
    > "$dir/${prefix}sim.fifo" 2> "$dir/${prefix}sim.err" &
  served_pid=$!
  eval "exec $fd< \"\$dir/${prefix}sim.fifo\""
  if ! eval "read -r device <&$fd"; then
    echo "firmlift-sim did not start on $(basename "$link"):" >&2
    cat "$dir/${prefix}sim.err" >&2
    exit 1
  fi
}

# Stops a simulator (its process and descriptor); it then writes its final state.
halt_sim() {
  if [ -n "$1" ]; then
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    eval "exec $2<&-"
  fi
}

# The simulator on COM5, and a second one on COM6 (its files with "second-" before their names).
start_sim() {
  serve_sim "$LINK" "" 3 "$@"
  sim_pid=$served_pid
}

stop_sim() {
  halt_sim "$sim_pid" 3
  sim_pid=""
}

start_second_sim() {
  serve_sim "$WINEPREFIX/dosdevices/com6" second- 7 "$@"
  second_sim_pid=$served_pid
}

stop_second_sim() {
  halt_sim "${second_sim_pid:-}" 7
  second_sim_pid=""
}

fail() {
  echo "FAILED ($case_name): $1" >&2
  failures=$((failures + 1))
}

# A line of the simulator's final state (of the second one's with "second-" before it).
expect_state() {
  grep -qxF -- "$1" "$dir/state.txt" || fail "no \"$1\" in the simulator's state"
}

expect_second_state() {
  grep -qxF -- "$1" "$dir/second-state.txt" || fail "no \"$1\" in the state of the simulator on COM6"
}
