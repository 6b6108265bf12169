#!/usr/bin/env bash
# Wine's own msiexec.exe installs the sample package (wixl-built, with its language
# transforms) through the launcher in each run mode, and the case reads what the installer
# made of the launcher's command line: the properties and transform the package saw (its
# registry values and the installer log), the exit code, and the installer log. A recording
# installer accepts anything; this one parses the line (Wine's is more lenient than
# Windows', see docs/wine-differences.md). The launcher hands its LogFile over as /lv+, which
# Windows' installer appends to, keeping the launcher's "Parameter:" lines; Wine 8.0's keeps
# the file but writes its log over the file's start, so here the launcher's lines are read
# from the setup log and the /lv+ from the command line it logged.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
e2e_written_for_x64_view "the package's values in HKLM\\SOFTWARE, its folder in Program Files"
e2e_start_wine
e2e_sample_medium real
DLGPICK_EXE="${DLGPICK_EXE:-$E2E_TOOLS/dlgpick.exe}"
e2e_require_file dlgpick.exe "$DLGPICK_EXE"
TEMP_WIN=$(e2e_temp_win)
unix_path() { e2e_wine "$E2E_TIMEOUT" winepath -u "$1" | tr -d '\r\n'; }
SETUP_LOG=$(unix_path "$TEMP_WIN\\_SETUP.LOG")
BARE_LOG=$(unix_path "$TEMP_WIN\\sample-install.log")
uninstall() {
  e2e_wine "$E2E_TIMEOUT" msiexec /x "$MEDIUM_WIN\\sample.msi" /qn >/dev/null 2>&1 || true
}
log_file() { sed -i "s/^LogFile=.*/LogFile=$1/" "$MEDIUM_DIR/setup.inf"; }
uninstall

# installed MODE LANGUAGE: the package saw the launcher's properties and its transform.
installed() {
  local mode=$1 id=$2 values
  values=$(e2e_wine "$E2E_TIMEOUT" reg query 'HKLM\SOFTWARE\Quorvane\Norvale Tessmark\Sample' /reg:64 | tr -d '\r') ||
    e2e_fail "$mode: the package wrote no values"
  grep -q 'SetupDir *REG_SZ *C:\\media\\real\\$' <<<"$values" || e2e_fail "$mode: SETUPDIR: $values"
  grep -q "CopyPath *REG_SZ *C:\\\\media\\\\real\\\\$id\$" <<<"$values" || e2e_fail "$mode: COPYPATH: $values"
  grep -q "LanguageId *REG_SZ *$id\$" <<<"$values" || e2e_fail "$mode: LANGUAGEID: $values"
  grep -q "ProductLanguage *REG_SZ *$id\$" <<<"$values" || e2e_fail "$mode: transform $id.mst not applied: $values"
}
# handed_log MODE WINDOWS-PATH: the installer was given that log to append to.
handed_log() {
  grep -a "InstallWorker - starting" "$SETUP_LOG" | tail -1 | grep -qF "/lv+ \"$2\"" ||
    e2e_fail "$1: the installer was not given /lv+ \"$2\": $(grep -a 'InstallWorker - starting' "$SETUP_LOG" | tail -1)"
}
# log_has MODE FILE TEXT: the installer log FILE holds TEXT.
log_has() {
  [ -f "$2" ] || e2e_fail "$1: no installer log $2"
  grep -aqF -- "$3" "$2" || e2e_fail "$1: the installer log lacks \"$3\""
}
# run MODE ARGS...: an unattended run that must end on its own with 0, the package installed.
run() {
  local mode=$1
  shift
  rm -f "$BARE_LOG" "$SETUP_LOG"
  e2e_run_setup "$@"
  e2e_expect_exit 0
  if grep -q "Choose Setup Language" <<<"$WINDOWS_SEEN"; then
    e2e_fail "$mode: the language dialog was shown"
  fi
  installed "$mode" 1033
  log_has "$mode" "$BARE_LOG" "TRANSFORMS = 1033.mst"
  handed_log "$mode" "$TEMP_WIN\\sample-install.log"
  log_has "$mode" "$SETUP_LOG" "arguments: $*;"
  e2e_log "$mode: installed, the installer's log appended to"
}

# Quiet in each spelling the installer knows: none opens the language dialog.
for mode in /q /qn /QN /passive; do
  run "$mode" "$mode"
  uninstall
done

# A quoted property before /q: the package sees it whole, and /q still counts. Wine escapes
# the quotes of an argument it is handed, so the line goes through a batch file as typed.
RUNEXIT_WIN=$(e2e_wine "$E2E_TIMEOUT" winepath -w "$RUNEXIT_EXE" | tr -d '\r\n')
printf '@"%s" --timeout %s %s\\setup.exe INSTALLNOTE="C:\\Apps" /q\r\n' \
  "$RUNEXIT_WIN" $((E2E_TIMEOUT * 1000)) "$MEDIUM_WIN" >"$MEDIUM_DIR/quoted.cmd"
rm -f "$BARE_LOG"
RUN_OUTPUT=$(cd "$MEDIUM_DIR" && e2e_wine $((E2E_TIMEOUT + 10)) cmd /c "$MEDIUM_WIN\\quoted.cmd" |
  tr -d '\r') || true
[ "$RUN_OUTPUT" = "exit=0" ] || e2e_fail "quoted property: $RUN_OUTPUT (the language dialog waited?)"
installed "quoted property" 1033
log_has "quoted property" "$SETUP_LOG" 'arguments: INSTALLNOTE="C:\Apps" /q;'
log_has "quoted property" "$BARE_LOG" 'INSTALLNOTE = C:\Apps'
uninstall

# The status host's switch is the launcher's: the installer does not get it.
run "/q /r<host>" /q /rNOSUCHHOST
grep -a "InstallWorker - starting" "$SETUP_LOG" | grep -q "NOSUCHHOST" &&
  e2e_fail "/r<host> reached the installer: $(grep -a 'InstallWorker - starting' "$SETUP_LOG")"
uninstall

# A master setup: its configuration file and product code.
run "master setup" MASTERSETUP=1 "ICFPATH=$MEDIUM_WIN\\setup.icf" PRODNAME=SAMPLE
uninstall

# LogFile relative to the medium.
mkdir -p "$MEDIUM_DIR/logs"
log_file 'logs\\sample.log'
rm -f "$MEDIUM_DIR/logs/sample.log" "$SETUP_LOG"
e2e_run_setup /q
e2e_expect_exit 0
installed "relative LogFile" 1033
handed_log "relative LogFile" "$MEDIUM_WIN\\logs\\sample.log"
log_has "relative LogFile" "$MEDIUM_DIR/logs/sample.log" "TRANSFORMS = 1033.mst"
uninstall

# A LogFile that cannot be opened is not handed to the installer; the setup log says why.
log_file 'no such folder\\sample.log'
rm -f "$SETUP_LOG"
e2e_run_setup /q
e2e_expect_exit 0
installed "LogFile in a missing folder" 1033
grep -aq "ReadMsiLogSetting - .*cannot be opened" "$SETUP_LOG" ||
  e2e_fail "the setup log does not say why no installer log was written: $(cat "$SETUP_LOG")"
grep -a "InstallWorker - starting" "$SETUP_LOG" | grep -q "/lv" &&
  e2e_fail "a log that cannot be opened reached the installer"
uninstall
log_file sample-install.log

# The user's own log switch: the installer writes that log, LogFile is not used.
USER_LOG="$MEDIUM_DIR/user.log"
rm -f "$USER_LOG" "$BARE_LOG" "$SETUP_LOG"
e2e_run_setup /q /l*v "$MEDIUM_WIN\\user.log"
e2e_expect_exit 0
installed "/l*v" 1033
log_has "/l*v" "$USER_LOG" "TRANSFORMS = 1033.mst"
[ ! -e "$BARE_LOG" ] || e2e_fail "/l*v: LogFile was written too"
uninstall

# Interactive: the user chooses Francais in the language dialog. The medium's pre-install
# command reads the run's install configuration file where the medium's programs and the
# package's custom actions look for it, %TEMP%\setup.icf, and finds the medium's values;
# the file is gone when the run has ended.
STEPS=$(unix_path "$TEMP_WIN\sample-steps.log")
TEMP_ICF=$(unix_path "$TEMP_WIN\setup.icf")
rm -f "$BARE_LOG" "$SETUP_LOG" "$STEPS" "$TEMP_ICF"
pick() {
  e2e_wine "$E2E_TIMEOUT" "$DLGPICK_EXE" "Choose Setup Language" --select 1 --sleep 300 \
    --press 1 --wait-gone 5000 | tr -d '\r'
}
pick >"$E2E_WORK/pick.log" 2>&1 &
picker=$!
e2e_run_setup
wait "$picker" || e2e_fail "choosing Francais failed: $(cat "$E2E_WORK/pick.log")"
e2e_expect_exit 0
installed "interactive" 1036
log_has "interactive" "$SETUP_LOG" "interactive run"
log_has "interactive" "$SETUP_LOG" "SettleLanguage - language 1036"
log_has "interactive" "$BARE_LOG" "TRANSFORMS = 1036.mst"
log_has "interactive" "$STEPS" 'steplog /pre-install; %TEMP%\setup.icf LanguageID=1033'
[ ! -e "$TEMP_ICF" ] || e2e_fail "interactive: %TEMP%\setup.icf stayed after the run"
uninstall
