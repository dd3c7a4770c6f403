# Shell helpers of the wine scripts (sourced): firmlift-sim on COM5 of the wine prefix.
# Needs SIM (the simulator), LINK (the prefix's dosdevices/com5) and dir (the scratch folder);
# the final state, NVRAM, flash and transcript go into $dir.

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
