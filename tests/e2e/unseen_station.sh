#!/usr/bin/env bash
# setup.exe started on a window station that no one sees, as a deployment agent running as
# SYSTEM starts it (runexit.exe --unseen: a station of its own without WSF_VISIBLE, a
# desktop on it, STARTUPINFO.lpDesktop). A box there would never be answered. A quiet run that meets a
# block rule ends at once with 1638 and writes the block text to the setup log instead of
# showing it; a run without a quiet switch ends at once with the launcher's 536870915, also
# when it needs no dialog (one language): the installer's full interface would wait for ever.
# Neither starts the installer, and the next run finds the product's guard free. The block record is written in the
# registry view of the build under test, so the shipped i686 build runs it too.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
e2e_start_wine
e2e_require_file runexit.exe "$RUNEXIT_EXE"
e2e_new_medium
e2e_add_recording_msiexec
SETUP_LOG=$(e2e_setup_log_path)

e2e_medium_file setup.inf <<'INF'
[Setup]
ProductName=%AGENT%
MSIPKG=agent.msi
MultiLanguage=0
[Upgrade]
BlockReg0=SOFTWARE\E2E Vendor\Unseen Versions
BlockSubtype0=5
BlockVer0=11.0
BlockMsgID0=BLOCKED
INF
e2e_medium_file setupres.ini <<'INI'
[LANGUAGE]
LANGUAGENUMBER=2
[1033]
9=Setup cannot continue
9011=Install %s
AGENT=Test Agent
BLOCKED=Version %s of %s is installed; remove %s first.
TITLE=Choose Setup Language
DESCRIPTION=Select the language
OK=OK
Cancel=Cancel
LANGUAGE0=English 1033
LANGUAGE1=Francais 1036
INI
e2e_medium_file setup.icf </dev/null
KEY='HKLM\SOFTWARE\E2E Vendor\Unseen Versions'
e2e_wine "$E2E_TIMEOUT" reg add "$KEY" /v Agent /t REG_BINARY /d 0000000000000000000B2C0105 \
  "$(e2e_setup_reg_view)" /f >/dev/null || e2e_fail "reg add $KEY failed"

# run_unseen ARGS...: setup.exe on the unseen station; SETUP_EXIT and SETUP_SECONDS.
run_unseen() {
  local started ended output
  rm -f "$SETUP_LOG" "$MEDIUM_DIR/record.txt"
  started=$(date +%s)
  output=$(cd "$MEDIUM_DIR" && e2e_wine $((E2E_TIMEOUT + 10)) "$RUNEXIT_EXE" --unseen \
    --timeout $((E2E_TIMEOUT * 1000)) "$MEDIUM_WIN\\setup.exe" "$@" | tr -d '\r') || true
  ended=$(date +%s)
  SETUP_SECONDS=$((ended - started))
  [ "$output" != timeout ] || e2e_fail "setup.exe $* waited on the unseen station for ${E2E_TIMEOUT}s"
  SETUP_EXIT=$(sed -n 's/^exit=\([0-9]*\)$/\1/p' <<<"$output")
  [ -n "$SETUP_EXIT" ] || e2e_fail "no exit code from runexit.exe --unseen: $output"
  e2e_log "setup.exe $* on the unseen station exited with $SETUP_EXIT after ${SETUP_SECONDS}s"
  [ ! -e "$MEDIUM_DIR/record.txt" ] || e2e_fail "the installer ran: $(cat "$MEDIUM_DIR/record.txt")"
}
expect_log() {
  grep -aqF "$1" "$SETUP_LOG" || e2e_fail "setup log lacks \"$1\": $(cat "$SETUP_LOG" 2>/dev/null)"
}

# Quiet, with a matching block rule: the warning goes to the log, the run ends at once.
run_unseen /q
e2e_expect_exit 1638
[ "$SETUP_SECONDS" -lt 15 ] || e2e_fail "the blocked run took ${SETUP_SECONDS}s"
expect_log "CheckBlockRules - refused by BlockReg0"
expect_log "not shown, the window station is not visible: Version 11.0 of Test Agent is installed; remove 11.0 first."
expect_log "window station not visible"

# Interactive on a medium of one language: no dialog of the launcher's, but the installer's
# full interface and the plug-in's BeforeUpgrade(0) would wait for ever.
e2e_wine "$E2E_TIMEOUT" reg delete "$KEY" /f "$(e2e_setup_reg_view)" >/dev/null 2>&1 || true
run_unseen
e2e_expect_exit 536870915
[ "$SETUP_SECONDS" -lt 15 ] || e2e_fail "the interactive run took ${SETUP_SECONDS}s"
expect_log "the setup was started without /q on a window station that is not visible"
expect_log "run it with /q"
expect_log "Setup ends - the run needs someone to answer and the window station is not visible"
# Nothing holds the product's guard: the next run, quiet, installs.
e2e_run_setup /q
e2e_expect_exit 0
[ -e "$MEDIUM_DIR/record.txt" ] || e2e_fail "the quiet run after it started no installer"

# Interactive on a medium of two languages: the language dialog would wait for ever too.
sed -i 's/^MultiLanguage=0/MultiLanguage=1/' "$MEDIUM_DIR/setup.inf"
mkdir -p "$MEDIUM_DIR/1033" "$MEDIUM_DIR/1036"
run_unseen
e2e_expect_exit 536870915
expect_log "Setup ends - the run needs someone to answer and the window station is not visible"
