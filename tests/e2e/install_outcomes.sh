#!/usr/bin/env bash
# The installer's exit code becomes the launcher's, and each outcome reaches the status
# host; an installer that cannot be started is reported to the master setup, quoted, and
# ends with 1603. The cmd recipe of docs/deployment.md, run as written, tells each outcome
# and hands the launcher's full exit code on.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
e2e_start_wine
e2e_new_medium
e2e_add_recording_msiexec
e2e_medium_file setup.inf <<'INF'
[Setup]
ProductName=Test Agent
MSIPKG=agent.msi
MultiLanguage=0
INF
e2e_medium_file setupres.ini <<'INI'
[1033]
9=Setup cannot continue
9013=Cannot load %s.
10=Installation failure. Please check setup log file %s for detailed information.
INI

# Runs setup.exe /q /r [ARGS] with an installer that exits with CODE; LINE is the status.
outcome() {
  local code=$1 line=$2
  shift 2
  echo "$code" >"$MEDIUM_DIR/exitcode.txt"
  e2e_start_statusmon
  e2e_run_setup_answering /q /r "$@"
  e2e_stop_statusmon
  e2e_expect_exit "$code"
  e2e_expect_status_line '^code=5 level=1'
  e2e_expect_status_line "$line"
}
outcome 0 '^code=4 level=2'
outcome 1603 '^code=26 level=3 text="Installation failure\. Please check setup log file'
outcome 3010 '^code=30 level=2'
# The failure text carries the installer's code: beside Windows' text, or after message 10
# for a code Windows has no text for.
outcome 2 '^code=26 level=3 text="File not found\. \(2\)"'
outcome 536870999 '^code=26 level=3 text="Installation failure\. Please check setup log file  for detailed information\. \(error 536870999\)"'
# The user's own log is the one named.
outcome 1603 '^code=26 level=3 text="Installation failure\. Please check setup log file C:\\\\logs\\\\mine\.log for detailed information\."' /l*v 'C:\logs\mine.log'
grep -q '/l\*v C:\\logs\\mine\.log' "$MEDIUM_DIR/record.txt" || e2e_fail "the installer did not get the user's /l*v: $(cat "$MEDIUM_DIR/record.txt")"
if grep -q '/lv+' "$MEDIUM_DIR/record.txt"; then e2e_fail "the installer was given a second log"; fi

# An absent package is not handed over (another user could create it before the installer
# opens it): the run ends as the installer's own 1619 did, with its failure status, and the
# installer is never started.
rm -f "$MEDIUM_DIR/agent.msi" "$MEDIUM_DIR/record.txt"
echo 0 >"$MEDIUM_DIR/exitcode.txt"
e2e_start_statusmon
E2E_KEEP_ABSENT=1 e2e_run_setup_answering /q /r
e2e_stop_statusmon
e2e_expect_exit 1619
e2e_expect_status_line '^code=26 level=3 text="[^"]*\(1619\)"'
e2e_expect_no_status_line '^code=5 level=1'
[ ! -s "$MEDIUM_DIR/record.txt" ] || e2e_fail "the installer was started: $(cat "$MEDIUM_DIR/record.txt")"
SETUP_LOG=$(e2e_setup_log_path)
grep -q 'the package C:\\media\\install_outcomes\\agent\.msi is not handed over: it is not there' "$SETUP_LOG" ||
  e2e_fail "the setup log does not say why the package was not handed over: $(tail -5 "$SETUP_LOG")"

# The system's msiexec.exe is no program: the start fails.
e2e_break_system_msiexec
e2e_start_statusmon
e2e_run_setup_answering MASTERSETUP=1 PRODNAME=AGENT
e2e_stop_statusmon
e2e_expect_exit 1603
e2e_expect_status_line '^code=26 level=3 product=AGENT text=""Cannot load C:\\\\media\\\\install_outcomes\\\\agent\.msi\.""'

# The recipe, taken from the guide as it stands, beside the medium folder it is given.
RECIPE_DIR="$(dirname "$MEDIUM_DIR")"
sed -n '/^<!-- install-agent.cmd/,/^```$/p' "$E2E_ROOT/docs/deployment.md" | sed '1,2d;$d' |
  sed 's/\r*$/\r/' >"$RECIPE_DIR/install-agent.cmd"
grep -q 'start "" /wait' "$RECIPE_DIR/install-agent.cmd" || e2e_fail "no cmd recipe in docs/deployment.md"
e2e_add_recording_msiexec
while IFS='|' read -r code said; do
  echo "$code" >"$MEDIUM_DIR/exitcode.txt"
  e2e_runexit cmd /c "${MEDIUM_WIN%\\*}\\install-agent.cmd" "$MEDIUM_WIN"
  e2e_log "recipe, installer $code: ${RUN_OUTPUT//$'\n'/ | }"
  grep -qF "setup.exe exit code $code: $said" <<<"$RUN_OUTPUT" || e2e_fail "the recipe said: $RUN_OUTPUT"
  grep -qx "exit=$code" <<<"$RUN_OUTPUT" || e2e_fail "the recipe did not end with $code: $RUN_OUTPUT"
done <<'CASES'
0|installed
3010|installed, restart Windows to finish
1603|failed, see _SETUP.LOG in C:\
536870913|failed, see _SETUP.LOG in C:\
CASES
