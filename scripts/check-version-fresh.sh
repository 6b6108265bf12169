#!/usr/bin/env bash
# An edited VERSION reaches the shipped setup.exe by an incremental build alone:
#   scripts/check-version-fresh.sh
# Brings build/win32's setup.exe up to date, writes another version into VERSION, builds
# the target again without configuring by hand (as a developer who edits VERSION does), and
# reads the version resource's FILEVERSION from the program; then puts VERSION back and
# builds again. The builds only compile what includes setup_version.h and link, so it costs
# seconds on a built tree. Exits 1 when the program still carries the old version.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/win32

# The four numbers of the VS_FIXEDFILEINFO (signature 0xFEEF04BD) of a PE file's version
# resource, with dots.
file_version() {
  python3 -c 'import sys
d = open(sys.argv[1], "rb").read()
at = d.find(bytes.fromhex("bd04effe"))
if at < 0: sys.exit("no version resource in " + sys.argv[1])
ms, ls = (int.from_bytes(d[at + o:at + o + 4], "little") for o in (8, 12))
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")' "$1"
}

build_setup() { cmake --build --preset win32 --target setup >/dev/null; }

# The link time scripts/build.sh gives, so the program left behind is the one it builds.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
export SOURCE_DATE_EPOCH
cmake --preset win32 >/dev/null
build_setup

original=$(cat VERSION)
restore() {
  printf '%s\n' "$original" >VERSION
  build_setup || echo "check-version-fresh: VERSION is back; build $build again" >&2
}
trap restore EXIT

# The same version with its last number changed, within its 16 bits.
IFS=. read -r major minor patch build_number <<<"$original"
changed="$major.$minor.$patch.$(((build_number + 1) % 65536))"
printf '%s\n' "$changed" >VERSION
build_setup
got=$(file_version "$build/setup.exe")
if [ "$got" != "$changed" ]; then
  echo "check-version-fresh: VERSION says $changed, but $build/setup.exe after an" \
    "incremental build carries $got (is VERSION a configure dependency? cmake/version.cmake)" >&2
  exit 1
fi
echo "check-version-fresh: an edited VERSION ($changed) reached $build/setup.exe" >&2
