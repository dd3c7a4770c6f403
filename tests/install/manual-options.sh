#!/bin/sh
# The manual page names the options `firmlift --help` prints, and no others: every "--name"
# token of both is compared. Usage: manual-options.sh FIRMLIFT MANUAL_PAGE
set -u
firmlift="$1"
page="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-manual.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT

# The tokens of the help text as printed, and of the manual page with its roff escapes
# (\- for a hyphen, \fB ... \fR for the fonts) taken out.
"$firmlift" --help > "$scratch/help.txt" 2>&1
grep -oE -- '--[a-z0-9][a-z0-9-]*' "$scratch/help.txt" | sort -u > "$scratch/help"
sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\f(..//g' "$page" |
  grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u > "$scratch/manual"
if [ ! -s "$scratch/help" ]; then
  echo "FAIL: firmlift --help named no option at all:" >&2
  cat "$scratch/help.txt" >&2
  exit 1
fi

only_help="$(comm -23 "$scratch/help" "$scratch/manual" | tr '\n' ' ')"
only_manual="$(comm -13 "$scratch/help" "$scratch/manual" | tr '\n' ' ')"
if [ -n "$only_help$only_manual" ]; then
  echo "FAIL: the manual page $page and firmlift --help name different options." >&2
  [ -n "$only_help" ] && echo "  named by --help, missing from the manual page: $only_help" >&2
  [ -n "$only_manual" ] && echo "  named by the manual page, unknown to --help: $only_manual" >&2
  exit 1
fi
echo "The manual page and firmlift --help name the same $(wc -l < "$scratch/help") options."
