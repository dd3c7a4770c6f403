#!/bin/sh
# make demo as a newcomer meets it, its input at its end at once (the wizard then cancels on its
# first page): the introduction and every line after it fit the width the demo is given, the
# cancel ends make quietly (no "Error 3"), and the demo says the program's exit status.
# cmake is a fake that does nothing: the build of the programs the demo runs is already made.
# Usage: demo.sh SOURCE_DIR (its build/default holds firmlift and firmlift-sim; else skipped)
set -u
source_dir="$(cd "$1" && pwd)"
for program in firmlift firmlift-sim; do
  [ -x "$source_dir/build/default/$program" ] || { echo "build/default/$program is not built: skipped"; exit 77; }
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-demo-test.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$scratch/bin"
printf '#!/bin/sh\nexit 0\n' > "$scratch/bin/cmake"
chmod +x "$scratch/bin/cmake"

for columns in 80 60; do
  COLUMNS=$columns PATH="$scratch/bin:$PATH" TMPDIR="$scratch" \
    setsid make --no-print-directory -C "$source_dir" demo < /dev/null > "$scratch/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "$columns columns: make demo ended with $status after a cancel"
  ! grep -q "Error" "$scratch/out" || fail "$columns columns: make reports an error after a cancel"
  grep -q "^firmlift ended with exit status 3 (cancelled)" "$scratch/out" ||
    fail "$columns columns: the demo does not say the program's exit status"
  grep -q "^ *port /dev/" "$scratch/out" || fail "$columns columns: the line to type is not shown whole"
  # The demo's own texts at the given width; the program's at most 80 (its width off a terminal).
  limit=$columns
  lines="$(awk -v limit="$limit" '/^Firmlift demonstration/ { own = 1 } /^Welcome|Type one of/ { own = 0 }
    /^firmlift ended/ { own = 1 } own && length($0) > limit { print }' "$scratch/out")"
  [ -z "$lines" ] || fail "$columns columns: lines of the demo wider than that: $lines"
  wide="$(awk 'length($0) > 80' "$scratch/out")"
  [ -z "$wide" ] || fail "$columns columns: lines wider than 80 columns: $wide"
  if [ "$failures" -ne 0 ]; then cat "$scratch/out" >&2; break; fi
done

[ "$failures" -eq 0 ] || exit 1
echo "make demo fits its texts to the width and ends a cancel quietly."
