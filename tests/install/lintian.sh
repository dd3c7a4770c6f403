#!/bin/sh
# The Debian package made from this build passes lintian without an error (make deb runs the
# same check on its own build). Without lintian the test is skipped, except where CI runs
# (CI=true), which installs it. Usage: lintian.sh BUILD_DIR
set -u
build="$(cd "$1" && pwd)"
if ! command -v lintian >/dev/null 2>&1; then
  [ "${CI:-}" = true ] && { echo "FAIL: lintian is missing where CI runs (apt-get install lintian)" >&2; exit 1; }
  echo "lintian is missing: skipped"
  exit 77
fi
scratch="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-lintian.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" > "$scratch/cpack.out" 2>&1 ||
  { echo "FAIL: cpack:" >&2; cat "$scratch/cpack.out" >&2; exit 1; }
lintian --fail-on error "$scratch"/firmlift_*.deb
