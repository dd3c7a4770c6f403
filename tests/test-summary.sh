#!/bin/sh
# The summary at the end of make test: what was not run for want of a tool, and each test that
# passed only on a second attempt (a flaky test is a fault to look into, not a pass to forget),
# and the time each step took.
# Usage: tests/test-summary.sh NOTES-FILE EXIT-STATUS
notes="$1"
status="$2"
echo
echo "=== make test: summary ==="
if [ "$status" -eq 0 ]; then
  echo "Every part that ran passed."
else
  echo "A part failed (exit status $status): see above; the parts after it did not run."
fi
if grep -q '^not run: \|^second attempt: ' "$notes"; then
  if grep -q '^not run: ' "$notes"; then
    echo "Not run:"
    sed -n 's/^not run: /  /p' "$notes"
  fi
  if grep -q '^second attempt: ' "$notes"; then
    echo "Passed only on a second attempt:"
    sed -n 's/^second attempt: /  /p' "$notes"
  fi
elif [ "$status" -eq 0 ]; then
  echo "Everything ran; no test needed a second attempt."
fi
if grep -q '^time: ' "$notes"; then
  echo "Time per step:"
  sed -n 's/^time: /  /p' "$notes"
fi
