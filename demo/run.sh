#!/bin/sh
# Runs Firmlift against the simulated instrument on a pseudo-terminal.
build="${1:-build/default}"
if [ ! -x "$build/firmlift" ]; then
  echo "The wizard is not built yet: so far there are the serial port, the command exchange,"
  echo "the session state and the simulated instrument, all exercised by 'make test'."
  if [ -x "$build/firmlift-sim" ]; then
    echo "The simulated instrument runs on its own: $build/firmlift-sim --help"
    echo "(see 'Running the simulated instrument by hand' in README.md)."
  fi
  exit 0
fi
exec "$build/firmlift"
