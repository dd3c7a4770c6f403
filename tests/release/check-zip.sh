#!/bin/sh
# The Windows release zip as a field engineer receives it: exactly the release folder (both
# programs, setup.ini, the image, README.TXT, SHA256SUMS) under one folder "firmlift"; every file
# but SHA256SUMS listed there with its true checksum; README.TXT in Windows line ends, naming
# this version, where the saved data, the archive and the log are, and each exit status the
# program has (from src/ui/CUserInterface.h), so that a new status cannot ship undocumented.
# Run by make windows after the zip is made.
# Usage: tests/release/check-zip.sh ZIP VERSION
set -eu
ZIP="$(realpath "$1")"
VERSION="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-zip.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "tests/release/check-zip.sh: $*" >&2
  failures=$((failures + 1))
}

# 1. The name carries the version, and the content is the release folder, nothing else.
case "$(basename "$ZIP")" in
  "firmlift-$VERSION-win64.zip") ;;
  *) fail "the zip is named $(basename "$ZIP"), not firmlift-$VERSION-win64.zip" ;;
esac
(cd "$work" && cmake -E tar tf "$ZIP") | sed 's|/$||' | sort > "$work/listing.txt"
printf '%s\n' firmlift firmlift/README.TXT firmlift/SHA256SUMS firmlift/firmlift-console.exe \
  firmlift/firmlift.exe firmlift/firmware.hex firmlift/setup.ini | sort > "$work/expected.txt"
cmp -s "$work/listing.txt" "$work/expected.txt" ||
  fail "the zip holds $(tr '\n' ' ' < "$work/listing.txt")instead of $(tr '\n' ' ' < "$work/expected.txt")"
mkdir "$work/out"
(cd "$work/out" && cmake -E tar xf "$ZIP")
folder="$work/out/firmlift"

# 2. Each file but SHA256SUMS itself is listed once, with the checksum it has.
listed="$(sed 's/^[0-9a-f]\{64\}  //' "$folder/SHA256SUMS" | sort | tr '\n' ' ')"
present="$(cd "$folder" && ls | grep -vx SHA256SUMS | sort | tr '\n' ' ')"
[ "$listed" = "$present" ] || fail "SHA256SUMS lists $listed, the folder holds $present"
[ "$(grep -c . "$folder/SHA256SUMS")" -eq "$(grep -Ec '^[0-9a-f]{64}  [^ /]+$' "$folder/SHA256SUMS")" ] ||
  fail "SHA256SUMS has a line that is no checksum of a file"
(cd "$folder" && sha256sum --quiet -c SHA256SUMS) >&2 || fail "a checksum in SHA256SUMS does not match its file"

# 3. The programs are Windows executables.
for exe in firmlift.exe firmlift-console.exe; do
  [ "$(head -c 2 "$folder/$exe")" = MZ ] || fail "$exe is no Windows executable"
done

# 4. README.TXT: Windows line ends throughout, this version, the places a user must find.
readme="$folder/README.TXT"
[ -s "$readme" ] || fail "README.TXT is empty"
[ "$(tr -cd '\n' < "$readme" | wc -c)" -eq "$(grep -c "$(printf '\r')\$" "$readme")" ] ||
  fail "README.TXT has a line that does not end in CR LF"
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.TXT does not end with a line end"
tr -d '\r' < "$readme" > "$work/readme.txt"
grep -q '@[A-Z]*@' "$work/readme.txt" && fail "README.TXT holds a placeholder"
grep -qF "Firmlift $VERSION" "$work/readme.txt" || fail "README.TXT does not name version $VERSION"
for text in "WHEN AN UPGRADE FAILS" "Turn the instrument's power off and on again" "answer Yes" \
  "quorva_flash.tmp" "firmlift.log" '%TEMP%' '%LOCALAPPDATA%\Firmlift\archive' "SENDING A LOG FOR SUPPORT" \
  "Connection page" "Finish page"; do
  grep -qF -- "$text" "$work/readme.txt" || fail "README.TXT does not say \"$text\""
done
# Every exit status the program has, each on a line of its own in the table.
statuses="$(sed -n 's/^ *EXIT_[A-Z_]* = \([0-9]*\),.*/\1/p' "$root/src/ui/CUserInterface.h")"
[ -n "$statuses" ] || fail "no exit status found in src/ui/CUserInterface.h"
for status in $statuses; do
  grep -Eq "^  $status  [a-z]" "$work/readme.txt" || fail "README.TXT does not explain exit status $status"
done
documented="$(sed -n 's/^  \([0-9]\)  [a-z].*/\1/p' "$work/readme.txt" | tr '\n' ' ')"
[ "$documented" = "$(printf '%s ' $statuses)" ] ||
  fail "README.TXT explains the exit statuses $documented, the program has $(printf '%s ' $statuses)"

if [ "$failures" -ne 0 ]; then
  echo "tests/release/check-zip.sh: $ZIP: $failures problem(s)" >&2
  exit 1
fi
echo "Release zip $(basename "$ZIP"): its content, checksums and README.TXT are as they should be"
