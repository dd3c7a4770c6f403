# Shell helpers of the wine scripts (sourced): firmlift-sim on COM5 of the wine prefix (and a
# second one on COM6 for the runs of several ports), and the count of failed checks. Needs SIM
# (the simulator), LINK (the prefix's dosdevices/com5), dir (the scratch folder: the final
# state, NVRAM, flash and transcript go there, the second simulator's with "second-" before
# their names), case_name and failures.

# Starts the simulator with scenario options; its first line (the device) says it is serving.
start_sim() {
  rm -f "$dir/sim.fifo" && mkfifo "$dir/sim.fifo"
  "$SIM" "$@" --link "$LINK" --nvram-out "$dir/nvram.txt" --state-out "$dir/state.txt" \
    --flash-out "$dir/flash.bin" --transcript-out "$dir/transcript.txt" > "$dir/sim.fifo" 2> "$dir/sim.err" &
  sim_pid=$!
  exec 3< "$dir/sim.fifo"
  if ! read -r device <&3; then
    echo "firmlift-sim did not start:" >&2
    cat "$dir/sim.err" >&2
    exit 1
  fi
}

# Stops the simulator; it then writes its final state.
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    exec 3<&-
    sim_pid=""
  fi
}

# A second simulator on COM6, with scenario options, beside the one of start_sim.
start_second_sim() {
  rm -f "$dir/sim2.fifo" && mkfifo "$dir/sim2.fifo"
  "$SIM" "$@" --link "$WINEPREFIX/dosdevices/com6" --nvram-out "$dir/second-nvram.txt" \
    --state-out "$dir/second-state.txt" --flash-out "$dir/second-flash.bin" \
    --transcript-out "$dir/second-transcript.txt" > "$dir/sim2.fifo" 2> "$dir/sim2.err" &
  second_sim_pid=$!
  exec 7< "$dir/sim2.fifo"
  if ! read -r device <&7; then
    echo "firmlift-sim did not start on COM6:" >&2
    cat "$dir/sim2.err" >&2
    exit 1
  fi
}

stop_second_sim() {
  if [ -n "${second_sim_pid:-}" ]; then
    kill -TERM "$second_sim_pid" 2>/dev/null || true
    wait "$second_sim_pid" 2>/dev/null || true
    exec 7<&-
    second_sim_pid=""
  fi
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
