#!/bin/sh
# The Debian package, tested by installing it: made from this build (cpack), once as an older
# version and once as this one, installed into a scratch root with dpkg (--root: the machine's
# own files are never touched), the older first and this one over it; then the installed
# programs are run (--version, man -w on the installed page, the completion through bash, a
# whole upgrade of the installed firmlift-sim's instrument by the installed firmlift), and the
# package is removed and purged: nothing of it may stay, and the user's calibration archive
# must stay whole. Usage: package.sh BUILD_DIR
set -u
build="$(cd "$1" && pwd)"
for tool in cpack dpkg dpkg-deb man bash; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/firmlift package.XXXXXX")" || exit 1
sim_pid=""
cleanup() {
  [ -z "$sim_pid" ] || { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
must() { "$@" > "$scratch/step.out" 2>&1 || { echo "FAIL: $*" >&2; cat "$scratch/step.out" >&2; exit 1; }; }

# 1. The packages: this version and an older one (the same files under a lower version).
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
[ -n "$version" ] || { echo "FAIL: no package version in $build/CPackConfig.cmake" >&2; exit 1; }
mkdir -p "$scratch/old" "$scratch/new"
must cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/old" -D CPACK_PACKAGE_VERSION=0.9.0
must cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/new"
old_deb="$(ls "$scratch"/old/firmlift_0.9.0_*.deb)"
new_deb="$(ls "$scratch"/new/firmlift_"$version"_*.deb)"
depends="$(dpkg-deb -f "$new_deb" Depends)"
case "$depends" in *libc6*libstdc++6*|*libstdc++6*libc6*) ;; *) fail "the package depends on \"$depends\", not on the C and C++ libraries" ;; esac

# 2. A scratch root with a dpkg database of its own. dpkg checks nothing of the system's
#    packages there, so the dependencies are forced (they hold on the machine that runs this).
root="$scratch/root dir"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: > "$root/var/lib/dpkg/status"
: > "$root/var/lib/dpkg/available"
dpkg_root() { dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless "$@"; }
must dpkg_root -i "$old_deb"
must dpkg_root -i "$new_deb"
grep -q "over (0.9.0)" "$scratch/step.out" || fail "this version did not go in over the older one: $(cat "$scratch/step.out")"
installed="$(dpkg --root="$root" -s firmlift 2>/dev/null | sed -n 's/^Version: //p')"
[ "$installed" = "$version" ] || fail "installed version $installed, not $version"
bin="$root/usr/bin"

# 3. The programs and their version: the package's is the program's own (1.00 is 1.0.0).
program_version="$("$bin/firmlift" --version)"
major="${version%%.*}"; rest="${version#*.}"; minor="${rest%%.*}"
expected="$(printf 'Firmlift %d.%02d' "$major" "$minor")"
[ "$program_version" = "$expected" ] || fail "firmlift --version says \"$program_version\", the package $version"
[ -x "$bin/firmlift-sim" ] || fail "firmlift-sim is not installed"

# 4. The manual pages as man finds them.
for page in firmlift firmlift-sim; do
  found="$(MANPATH="$root/usr/share/man" man -w "$page" 2>&1)"
  case "$found" in "$root/usr/share/man/man1/$page.1.gz") ;; *) fail "man -w $page: $found" ;; esac
done
MANPATH="$root/usr/share/man" MANWIDTH=80 man "$root/usr/share/man/man1/firmlift.1.gz" 2>"$scratch/man.err" |
  grep -q "dialout" || fail "the manual page does not explain the dialout group: $(cat "$scratch/man.err")"

# 5. The completion, through bash: one case a line, the words typed and what must be offered.
#    The port list and the options come from a stand-in program that prints them as
#    --list-ports and --help do (firmlift itself is not on the PATH: its own list is offered);
#    the serial numbers from an archive folder.
archive_home="$scratch/home/.local/share"
mkdir -p "$archive_home/firmlift/archive/4471/20261216T085012Z-backup" "$archive_home/firmlift/archive/5120" \
  "$archive_home/firmlift/archive/notes"
echo "kept" > "$archive_home/firmlift/archive/4471/20261216T085012Z-backup/entry.txt"
mkdir -p "$scratch/bin"
cat > "$scratch/bin/lister" <<'LISTER'
#!/bin/sh
case "$1" in
  --list-ports) printf '1) /dev/ttyUSB7  (/dev/serial/by-id/usb-FTDI_A1)\n2) /dev/ttyS0\n' ;;
  --help) printf 'Usage: lister --port PORT [--quiet] [--query-only]\n' ;;
esac
LISTER
chmod +x "$scratch/bin/lister"
while IFS='|' read -r words expected; do
  got="$(HOME="$scratch/home" XDG_DATA_HOME= PATH="$scratch/bin:$PATH" bash -c '
      . "$1"
      read -r -a COMP_WORDS <<< "$2"
      [[ "$2" == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      _firmlift
      printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' completion \
      "$root/usr/share/bash-completion/completions/firmlift" "$words" 2>&1)"
  [ "$got" = "$expected" ] || fail "completion of \"$words\": \"$got\", not \"$expected\""
done <<CASES
firmlift --par|--parity 
firmlift --parity e|even 
firmlift --baud 19|19200 
firmlift --upgrade-rate 11|115200 
firmlift --stop |1 2 
firmlift --restore |4471 5120 
firmlift --history 4|4471 
lister --port /dev/tty|/dev/ttyS0 /dev/ttyUSB7 
lister --check --port /dev/serial|/dev/serial/by-id/usb-FTDI_A1 
firmlift --port=/dev/null --baud=96|9600 
lister --qu|--query-only --quiet 
firmlift --without|--without-calibration 
CASES

# 6. A whole upgrade by the installed programs: the installed firmlift-sim's instrument, the
#    installed sample setup folder (copied), the installed firmlift without a person.
work="$scratch/work"
cp -r "$root/usr/share/doc/firmlift/examples/setup" "$work"
"$bin/firmlift-sim" --fast --firmware 16.05 --loaded-firmware 16.31 > "$scratch/sim.out" 2> "$scratch/sim.err" &
sim_pid=$!
device=""
for _ in $(seq 1 100); do
  device="$(head -n 1 "$scratch/sim.out" 2>/dev/null)"
  [ -n "$device" ] && break
  sleep 0.05
done
[ -n "$device" ] || { echo "FAIL: the installed firmlift-sim did not start: $(cat "$scratch/sim.err")" >&2; exit 1; }
FIRMLIFT_QUIET_LINE_MS=250 HOME="$scratch/home" XDG_STATE_HOME="$scratch/state" XDG_DATA_HOME="$archive_home" \
  timeout 120 "$bin/firmlift" --port "$device" --setup "$work" --json < /dev/null > "$scratch/run.out" 2> "$scratch/run.err"
status=$?
if [ "$status" -ne 0 ] || ! tail -n 1 "$scratch/run.out" | grep -q '"outcome": *"completed"'; then
  fail "the installed firmlift did not complete the upgrade (exit status $status):"
  tail -n 20 "$scratch/run.out" "$scratch/run.err" >&2
fi
kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; sim_pid=""

# 7. Removal, then purge: nothing of the package stays in the root (its database aside), and
#    the user's archive (the upgrade just added to it) stays whole.
find "$archive_home/firmlift" | sort > "$scratch/archive.before"
must dpkg_root -r firmlift
must dpkg_root -P firmlift
left="$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -name . ! -path ./var ! -path ./var/lib -print)"
[ -z "$left" ] || fail "left after the purge: $left"
! dpkg --root="$root" -s firmlift > /dev/null 2>&1 || fail "dpkg still knows the package after the purge"
find "$archive_home/firmlift" | sort > "$scratch/archive.after"
cmp -s "$scratch/archive.before" "$scratch/archive.after" || fail "the removal changed the user's archive"
[ -f "$archive_home/firmlift/archive/4471/20261216T085012Z-backup/entry.txt" ] || fail "the archive entry went with the package"

# 8. make install's own way, into a staging root whose name holds blanks (DESTDIR), and make
#    uninstall's: the same files as the package, and nothing of Firmlift's left after it.
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
dest="$scratch/staging root"
must env DESTDIR="$dest" cmake --install "$build" --prefix /usr
cp "$build/install_manifest.txt" "$scratch/install_manifest.txt"
(cd "$dest" && find . -type f | sed 's|^\.||' | sort) > "$scratch/installed.list"
dpkg-deb -c "$new_deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort > "$scratch/package.list"
cmp -s "$scratch/installed.list" "$scratch/package.list" ||
  fail "make install and the package hold other files: $(diff "$scratch/installed.list" "$scratch/package.list" | tr '\n' ' ')"
must env DESTDIR="$dest" sh "$source_dir/packaging/uninstall.sh" "$scratch/install_manifest.txt"
left="$(find "$dest" -type f -o -name '*firmlift*')"
[ -z "$left" ] || fail "left after make uninstall: $left"

[ "$failures" -eq 0 ] || exit 1
echo "firmlift $version: installed over 0.9.0, ran, upgraded the simulated instrument, removed whole."
