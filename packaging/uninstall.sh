#!/bin/sh
# make uninstall: removes each file the last make install wrote (its manifest, one path a line
# under the prefix; DESTDIR, the staging root it went to, comes from the environment as for make
# install), then the folders of Firmlift's own it leaves empty. Nothing else: the user's own
# folders (the archive, the saved calibration) are never named in the manifest.
set -eu
manifest="$1"
if [ ! -f "$manifest" ]; then
  echo "Nothing to remove: $manifest is missing (no make install from this tree)." >&2
  exit 1
fi
# The manifest ends without a line feed: its last line is read all the same.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  file="${DESTDIR:-}$file"
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f "$file"
    echo "removed $file"
  fi
  # The folders Firmlift alone fills go when they are empty (share/doc/firmlift/examples/setup
  # and the like); shared ones (bin, share/man/man1) stay as long as anything is in them.
  dir="$(dirname "$file")"
  case "$dir" in
    */firmlift|*/firmlift/*) while rmdir "$dir" 2>/dev/null; do
        case "$dir" in */firmlift) break ;; esac
        dir="$(dirname "$dir")"
      done ;;
  esac
done < "$manifest"
