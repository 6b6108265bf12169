#!/usr/bin/env bash
# Builds the launcher: the native build against the simulated machine (with sanitizers),
# the Windows builds (i686, the shipped one, and x64) and setupsim for Windows (x64).
#   scripts/build.sh [native|win32|win64|win64-tools]...   (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Built as a release is: the link time in the programs' headers is the last commit's
# (cmake/reproducible.cmake), unless SOURCE_DATE_EPOCH says otherwise.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
export SOURCE_DATE_EPOCH
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(native win32 win64 win64-tools)
for p in "${presets[@]}"; do
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p"
done
