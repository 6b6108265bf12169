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
echo "== Windows tests under Wine (x64 build)"
ctest --preset win64 -LE i686 || status=1
# The shipped i686 setup.exe where it differs from the x64 twin; emulated where the
# kernel runs no 32-bit programs (minutes: README says how many).
echo "== the shipped i686 setup.exe under Wine"
bash scripts/with-i386-loader.sh ctest --preset win64 -L i686 || status=1
exit $status
