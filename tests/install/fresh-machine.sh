#!/bin/sh
# make demo and make test on a machine without the build tools: with a PATH that holds no
# cmake and no C++ compiler, they go to the install step (.ci/install-tools.sh) with the
# packages of .ci/packages, never to "cmake: command not found". apt-get, sudo and id are
# fakes on a scratch PATH that record how they were called; nothing is really installed.
# Usage: fresh-machine.sh SOURCE_DIR
set -u
source_dir="$(cd "$1" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/firmlift-fresh.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# 1. A PATH of every program of this machine but the build tools and the three faked ones.
mkdir -p "$scratch/system" "$scratch/fake"
for dir in /usr/local/bin /usr/bin /bin /usr/sbin /sbin; do
  [ -d "$dir" ] || continue
  for program in "$dir"/*; do
    name="${program##*/}"
    case "$name" in
      cmake|ctest|cpack|c++|g++|gcc|cc|clang|clang++|*-g++|*-g++-*|*-c++|apt-get|sudo|id) continue ;;
    esac
    [ -e "$scratch/system/$name" ] || ln -s "$program" "$scratch/system/$name"
  done
done
# apt-get records its arguments; its install fails, as where a package cannot be fetched: make
# must stop after the install step, before any cmake.
cat > "$scratch/fake/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >> "$FAKE_LOG"
[ "$1" = update ] || exit 100
FAKE
cat > "$scratch/fake/sudo" <<'FAKE'
#!/bin/sh
echo "sudo $*" >> "$FAKE_LOG"
exec "$@"
FAKE
cat > "$scratch/fake/id" <<'FAKE'
#!/bin/sh
echo "$FAKE_UID"
FAKE
chmod +x "$scratch/fake/apt-get" "$scratch/fake/sudo" "$scratch/fake/id"

build_packages="$(sed -n 's/^build //p' "$source_dir/.ci/packages")"
test_packages="$(sed -n 's/^test //p' "$source_dir/.ci/packages")"

# 2. One case a line: the target, the user's id, whether sudo is there, then what must follow:
#    "direct" (apt-get as root), "sudo" (apt-get through sudo) or "print" (the command shown).
while read -r target uid sudo expect; do
  case_name="make $target, uid $uid, sudo $sudo"
  rm -f "$scratch/log" "$scratch/out"
  : > "$scratch/log"
  path="$scratch/fake:$scratch/system"
  [ "$sudo" = yes ] || { mkdir -p "$scratch/nosudo"; cp "$scratch/fake/apt-get" "$scratch/fake/id" "$scratch/nosudo/"; path="$scratch/nosudo:$scratch/system"; }
  FAKE_LOG="$scratch/log" FAKE_UID="$uid" PATH="$path" CI= \
    make --no-print-directory -C "$source_dir" "$target" < /dev/null > "$scratch/out" 2>&1
  status=$?
  [ "$status" -ne 0 ] || fail "$case_name: ended with exit status 0 though nothing could be installed"
  if grep -qi "not found" "$scratch/out"; then
    fail "$case_name: a tool was looked for before the install step:"; cat "$scratch/out" >&2
  fi
  if [ "$target" = demo ]; then wanted="$build_packages"; else wanted="$build_packages $test_packages"; fi
  install_line="install -y --no-install-recommends $wanted"
  case "$expect" in
    direct)
      grep -q "^apt-get $install_line\$" "$scratch/log" && grep -q "^apt-get update" "$scratch/log" ||
        { fail "$case_name: apt-get update and apt-get $install_line not run:"; cat "$scratch/log" "$scratch/out" >&2; }
      ! grep -q "^sudo" "$scratch/log" || fail "$case_name: sudo used by root" ;;
    sudo)
      grep -q "^sudo env DEBIAN_FRONTEND=noninteractive apt-get $install_line\$" "$scratch/log" ||
        { fail "$case_name: apt-get not run through sudo:"; cat "$scratch/log" "$scratch/out" >&2; } ;;
    print)
      [ ! -s "$scratch/log" ] || { fail "$case_name: something ran though it could not install:"; cat "$scratch/log" >&2; }
      grep -q "apt-get update && apt-get $install_line" "$scratch/out" ||
        { fail "$case_name: the command to run is not shown:"; cat "$scratch/out" >&2; } ;;
  esac
  [ "$target" = demo ] || ! grep -q "^cmake\|Configuring" "$scratch/out" || fail "$case_name: the build went on"
done <<CASES
demo 0 yes direct
demo 1000 yes sudo
demo 1000 no print
test 0 yes direct
test 1000 no print
CASES

# 3. Where the build tools are there, the step does nothing at all: a developer's machine is
#    never changed behind the developer's back.
mkdir -p "$scratch/tools"
printf '#!/bin/sh\nexit 0\n' > "$scratch/tools/cmake"
printf '#!/bin/sh\nexit 0\n' > "$scratch/tools/c++"
chmod +x "$scratch/tools/cmake" "$scratch/tools/c++"
: > "$scratch/log"
FAKE_LOG="$scratch/log" FAKE_UID=0 PATH="$scratch/tools:$scratch/fake:$scratch/system" \
  sh "$source_dir/.ci/install-tools.sh" test > "$scratch/out" 2>&1 || fail "tools present: the step failed"
[ ! -s "$scratch/log" ] && [ ! -s "$scratch/out" ] || { fail "tools present: the step did something:"; cat "$scratch/log" "$scratch/out" >&2; }

[ "$failures" -eq 0 ] || exit 1
echo "make demo and make test lead to the install step where the build tools are missing."
