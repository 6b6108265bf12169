#!/usr/bin/env bash
# Runs COMMAND where Wine's 32-bit loader can start, so that 32-bit Windows programs run:
#   scripts/with-i386-loader.sh [--emulate] COMMAND ARGS...
#   scripts/with-i386-loader.sh --native    exits 0 when the kernel itself runs them
# Where the kernel runs 32-bit Linux programs (or an emulator is already registered) the
# command just runs, unless --emulate asks for the emulator anyway (to see what a machine
# without them pays; the registration takes precedence over the kernel's own loader). Otherwise Debian's qemu-user-static is registered for i386 ELF
# programs through binfmt_misc (as root) for the command's duration only, and removed
# afterwards whatever happens; /tmp/binfmt-i386.busy exists while it is registered.
# The registration holds for the whole machine: every 32-bit Linux program started
# meanwhile, by anyone, runs emulated (about 80-100 s for each Windows process start).
set -uo pipefail

LOADER32=/usr/lib/wine/wine
QEMU=/usr/bin/qemu-i386-static
BINFMT=/proc/sys/fs/binfmt_misc
ENTRY=$BINFMT/qemu-i386
BUSY=/tmp/binfmt-i386.busy

# The kernel runs the 32-bit loader itself: it starts, and no emulator is registered that
# would take it over.
runs_natively() { [ ! -e "$ENTRY" ] && "$LOADER32" --version >/dev/null 2>&1; }

if [ "${1:-}" = --native ]; then
  runs_natively
  exit
fi
emulate=no
[ "${1:-}" != --emulate ] || { emulate=yes; shift; }
[ $# -gt 0 ] || { echo "usage: $0 [--emulate] COMMAND ARGS..." >&2; exit 2; }
if [ "$emulate" = no ] && "$LOADER32" --version >/dev/null 2>&1; then
  echo "with-i386-loader: the 32-bit loader starts already; nothing to register" >&2
  exec "$@"
fi
[ -x "$QEMU" ] || { echo "with-i386-loader: no $QEMU (scripts/install-deps.sh)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "with-i386-loader: registering an emulator needs root" >&2; exit 1; }
if ! mountpoint -q "$BINFMT"; then
  mount -t binfmt_misc binfmt_misc "$BINFMT" || exit 1
fi
if [ -e "$ENTRY" ]; then
  # Someone else's registration: used as it is, and left in place.
  echo "with-i386-loader: $ENTRY is registered already" >&2
  exec "$@"
fi

unregister() {
  [ -e "$ENTRY" ] && echo -1 >"$ENTRY"
  rm -f "$BUSY"
  echo "with-i386-loader: $QEMU unregistered" >&2
}
trap unregister EXIT
trap 'exit 130' INT TERM HUP
touch "$BUSY"
# The ELF header of an i386 executable or shared object (qemu's own magic and mask);
# F: the kernel opens the emulator now, so it is found inside containers and chroots too.
printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$QEMU"':F' \
  >"$BINFMT/register" || exit 1
echo "with-i386-loader: $QEMU registered for i386 programs" >&2
"$@"
