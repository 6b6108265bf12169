#!/usr/bin/env bash
# Runs every test: the native behaviour tests (ASan + UBSan) against the simulated machine,
# then, under Wine, the port's contract suite and the end-to-end cases with the real
# setup.exe. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
# win64-tools before the win64 tests: e2e_setupsim_windows runs its setupsim.exe.
bash scripts/build.sh native win32 win64 win64-tools

status=0
echo "== formatting"
bash scripts/check-format.sh || status=1
echo "== layers"
python3 scripts/check-layers.py || status=1
bash scripts/fuzz.sh short || status=1
# Each test binary once (a process per case would cost more than the cases); every case's
# name and result is in the output and in build/native/test-reports/*.xml.
echo "== native tests"
rm -rf build/native/test-reports
ctest --preset native-binaries || status=1
# The shipped setup.exe is the same bytes when built in another folder.
echo "== reproducible build"
bash scripts/check-reproducible.sh || status=1
# An edited VERSION is in the shipped program after an incremental build, not the old one.
echo "== VERSION after an incremental build"
bash scripts/check-version-fresh.sh || status=1
echo "== Windows tests under Wine (x64 build)"
ctest --preset win64 -LE i686 || status=1
# The shipped i686 setup.exe: the whole suite where the kernel runs 32-bit programs (the
# x64-view cases skip themselves); otherwise, under the emulator, only where it differs
# from the x64 twin (minutes: docs/testing.md says how many). shipped_i686 covers those differences
# either way.
if bash scripts/with-i386-loader.sh --native; then
  i686_ran="the whole suite, natively"
  echo "== the whole Wine suite against the shipped i686 setup.exe (the kernel runs 32-bit programs)"
  ctest --preset win32 || status=1
  echo "== the shipped i686 setup.exe where it differs from the x64 twin"
  ctest --preset win64 -L i686 || status=1
else
  i686_ran="only where it differs from the x64 twin (e2e_shipped_i686), emulated"
  echo "== the shipped i686 setup.exe where it differs from the x64 twin, emulated" \
    "(the kernel runs no 32-bit programs)"
  bash scripts/with-i386-loader.sh ctest --preset win64 -L i686 || status=1
fi
echo "== Wine suites run: the x64 twin, the whole suite; the shipped i686 setup.exe, $i686_ran"
exit $status
