# Sourced by the scripts that run Windows programs under Wine:
#   source scripts/wine-env.sh [PREFIX_DIR]
# Sets up a Wine prefix of the project's own (never ~/.wine), keeps one Wine server alive
# for the run and defines `wine_exe PROGRAM ARGS...`.
#
# SETUP_WINE_BITS says which loader starts the programs: 64 (the default) or 32 when asked
# for. Wine's 64-bit loader starts 32-bit Windows programs too, through the 32-bit loader;
# that works only where the kernel runs 32-bit Linux programs, natively or through an
# emulator registered with binfmt_misc (scripts/with-i386-loader.sh). Whether the 32-bit
# loader can start never chooses by itself: while an emulator is registered it can, and
# the whole suite would then run emulated, minutes for each program.

_wine_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${1:-${WINEPREFIX_DIR:-$_wine_root/build/wineprefix}}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE64_LOADER=/usr/lib/wine/wine64
WINE32_LOADER=/usr/lib/wine/wine
export WINELOADER="$WINE64_LOADER"

SETUP_WINE_BITS="${SETUP_WINE_BITS:-64}"
export SETUP_WINE_BITS

wine_exe() {
  if [ "$SETUP_WINE_BITS" = 32 ]; then
    WINELOADER="$WINE32_LOADER" "$WINE32_LOADER" "$@"
  else
    "$WINE64_LOADER" "$@"
  fi
}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  WINEARCH=win64 "$WINE64_LOADER" wineboot -i >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
fi
# One server for the whole run: later starts are then fast.
wineserver -p >/dev/null 2>&1 || true
