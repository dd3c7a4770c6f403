#!/bin/sh
# Runs Firmlift against the simulated instrument on a pseudo-terminal.
build="${1:-build/default}"
if [ ! -x "$build/firmlift" ]; then
  echo "The wizard is not built yet: only the libraries, the simulator and the tests exist so far."
  if [ -x "$build/firmlift-sim" ]; then
    echo "The simulated instrument is ready: $build/firmlift-sim --help"
  fi
  exit 0
fi
exec "$build/firmlift"
