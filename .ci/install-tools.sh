#!/bin/sh
# Installs the Debian packages .ci/packages names for a purpose, where the build tools are
# missing: make demo and make test call it first, so that a fresh machine needs no step before
# them. Usage: install-tools.sh [--always] build|test
#   build   the packages of make build and make demo;
#   test    those and the packages of make test.
# Without --always nothing happens when the build tools (cmake, a C++ compiler) are there: a
# developer's machine is never changed behind the developer's back. As root apt-get runs
# itself; otherwise through sudo where it is there; otherwise the one command to run is printed
# and the script fails.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"

always=""
if [ "${1:-}" = "--always" ]; then always=yes; shift; fi
purpose="${1:-build}"
case "$purpose" in
  build) wanted="build" ;;
  test) wanted="build test" ;;
  *) echo "install-tools.sh: unknown purpose \"$purpose\" (build or test)" >&2; exit 2 ;;
esac

# 1. Nothing to do where the build tools are there.
missing=""
for tool in cmake c++; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -z "$missing" ] && [ -z "$always" ] && exit 0

# 2. The packages of the purpose, from the one list.
packages=""
for name in $wanted; do
  packages="$packages $(sed -n "s/^$name //p" "$here/packages")"
done
packages="$(echo $packages)"

if [ -n "$missing" ]; then
  echo "Missing:$missing. Installing the packages Firmlift's $purpose needs: $packages"
fi

# 3. Install as root, or through sudo; else say the one command to run.
if ! command -v apt-get >/dev/null 2>&1; then
  echo "No apt-get on this machine: install cmake, a C++20 compiler (g++) and GoogleTest with its own package manager, then run make again." >&2
  exit 1
fi
if [ "$(id -u)" = 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "Run as root, then make again:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends $packages" >&2
  exit 1
fi
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $packages
