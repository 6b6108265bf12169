#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine (run as root).
# Skips packages that are already installed, so a second run costs a few seconds.
set -euo pipefail

need=(
  cmake ninja-build g++ make googletest libgtest-dev libgmock-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  g++-mingw-w64-x86-64-posix  # setupsim for Windows: std::thread needs the posix thread model
  wine wine32:i386 wine64 xvfb xdotool msitools wixl icoutils imagemagick x11-utils
  time              # the status monitor's benchmark: a peak resident figure of its own
  clang libclang-rt-14-dev python3
  python3-jsonschema  # setupsim's SARIF checked against the SARIF 2.1.0 schema
  clang-format      # the formatter check of the test command
  locales           # the definitions that localedef compiles below
  qemu-user-static  # the i686 cases where the kernel runs no 32-bit programs
  osslsigncode openssl  # scripts/sign.sh, and the signed case's throw-away certificate
  rsyslog           # e2e_statusmon_rsyslog: a push collected by syslog, read by statusmon --from
)
# The end-to-end cases of machines of other languages run Wine under these locales.
locales=(de_DE ja_JP)

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
missing_locales=()
for l in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -qx "$l.utf8" || missing_locales+=("$l")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]:-none}; missing locales: ${missing_locales[*]:-none};" \
    "run this script as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
for l in "${missing_locales[@]}"; do
  localedef -i "$l" -f UTF-8 "$l.UTF-8"
done
