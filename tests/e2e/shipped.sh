#!/usr/bin/env bash
# The shipped setup.exe of both builds holds no switch that tests use: the recording of
# restarts lives only in the test build (tests/e2e/tools/restart_record.cpp), which this
# case also reads, so that a change that drops the names everywhere is seen.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
NAMES='SETUP_TEST|RESTART_RECORD'
e2e_require_file "setup.exe with recorded restarts" "$SETUP_NORESTART_EXE"
grep -aqE "$NAMES" "$SETUP_NORESTART_EXE" || e2e_fail "the test build lacks its restart switch"
for exe in "$SETUP_EXE" "$SETUP_EXE_I686"; do
  e2e_require_file setup.exe "$exe"
  if grep -aoE "$NAMES[A-Z_]*" "$exe" | grep -q .; then
    e2e_fail "$exe holds a test switch: $(grep -aoE "$NAMES[A-Z_]*" "$exe" | sort -u | tr '\n' ' ')"
  fi
done
e2e_log "no test switch in $SETUP_EXE or $SETUP_EXE_I686"
