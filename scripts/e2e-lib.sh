# shellcheck shell=bash
# Sourced by the end-to-end cases (tests/e2e/*.sh), which run setup.exe under Wine:
#   source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
#
# Programs under test (CTest sets them; by hand they default to the win64 build):
#   SETUP_EXE SETUP_EXE_I686 STATUSMON_EXE RUNEXIT_EXE MSIEXEC_EXE SENDSTATUS_EXE
# E2E_PREFIX   the cases' own Wine prefix (each case stops its Wine server at the end)
# E2E_TIMEOUT  seconds that one Windows program may run (default 30)
#
# A case calls e2e_start_wine first when it runs Windows programs: it restarts the case
# under a private X server (xvfb-run), so windows and message boxes can appear and be seen.

set -euo pipefail

E2E_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
E2E_BUILD="${E2E_BUILD:-$E2E_ROOT/build/win64}"
E2E_TOOLS="$E2E_BUILD/tests/e2e/tools"
SETUP_EXE="${SETUP_EXE:-$E2E_BUILD/setup.exe}"
SETUP_EXE_I686="${SETUP_EXE_I686:-$E2E_ROOT/build/win32/setup.exe}"
STATUSMON_EXE="${STATUSMON_EXE:-$E2E_BUILD/statusmon/statusmon.exe}"
RUNEXIT_EXE="${RUNEXIT_EXE:-$E2E_TOOLS/runexit.exe}"
MSIEXEC_EXE="${MSIEXEC_EXE:-$E2E_TOOLS/msiexec.exe}"
SENDSTATUS_EXE="${SENDSTATUS_EXE:-$E2E_TOOLS/sendstatus.exe}"
SETUP_NORESTART_EXE="${SETUP_NORESTART_EXE:-$E2E_BUILD/tests/e2e/norestart/setup.exe}"
E2E_PREFIX="${E2E_PREFIX:-$E2E_BUILD/tests/e2e/wineprefix}"
E2E_TIMEOUT="${E2E_TIMEOUT:-30}"
E2E_CASE="$(basename "$0" .sh)"
E2E_CASE_ARGS=("$@")
E2E_SKIP=77  # CTest's SKIP_RETURN_CODE for the cases

# Marks the end of a run's status messages: statusmon has printed everything before it.
E2E_STATUS_END="E2E-END-OF-STATUS"

e2e_log() { echo "[$E2E_CASE] $*" >&2; }

e2e_fail() {
  e2e_log "FAIL: $*"
  exit 1
}

e2e_skip() {
  e2e_log "SKIP: $*"
  exit "$E2E_SKIP"
}

e2e_require_file() {
  local what=$1 path=$2
  [ -f "$path" ] || e2e_fail "$what not found: $path"
}

# --- Wine and the X server ----------------------------------------------------------------

# Runs a Windows program under the cases' prefix, ended after SECONDS at the latest.
e2e_wine() {
  local seconds=$1
  shift
  timeout -k 5 "$seconds" "${E2E_WINE_CMD[@]}" "$@"
}

e2e_start_wine() {
  if [ -z "${E2E_UNDER_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || e2e_fail "xvfb-run is missing (scripts/install-deps.sh)"
    export E2E_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "${E2E_CASE_ARGS[@]}"
  fi
  if [ "$(e2e_pe_machine "$SETUP_EXE")" = i386 ] && ! e2e_can_run_32bit; then
    e2e_skip "32-bit Windows programs cannot run on this machine; run the cases from the win64 build"
  fi
  export WINEPREFIX_DIR="$E2E_PREFIX"
  # shellcheck source=wine-env.sh
  source "$E2E_ROOT/scripts/wine-env.sh" "$E2E_PREFIX"
  if [ "$SETUP_WINE_BITS" = 32 ]; then
    E2E_WINE_CMD=(env WINELOADER="$WINE32_LOADER" "$WINE32_LOADER")
  else
    E2E_WINE_CMD=("$WINE64_LOADER")
  fi
  E2E_WORK="$(mktemp -d)"
  trap e2e_cleanup EXIT
  e2e_remove_host_ini
  e2e_wait_for_boot
}

# The Linux processes of the Windows program PATTERN (a regular expression for the start of
# its command line) running in this case's prefix.
e2e_prefix_pids() {
  local pid
  for pid in $(pgrep -f "$1" || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      echo "$pid"
  done
  return 0
}

e2e_boot_ended() { [ -z "$(e2e_prefix_pids '^[^ ]*wineboot\.exe')" ]; }

# The first program of a Wine server's session starts "wineboot --init", which brings the
# prefix up to date and writes registry keys (among them HKLM\...\CurrentVersion\RunOnce,
# which it makes when it is missing), and waits for it, but for 2 minutes at most (5 on the
# prefix's first start); on a busy or emulated machine the case would then go on while the
# prefix still changes. A first program here, and the wait for wineboot to end, make the
# prefix settled before the case looks at it.
e2e_wait_for_boot() {
  e2e_wine 600 cmd /c exit 0 >/dev/null 2>&1 || true
  local waited=0
  until e2e_boot_ended; do
    [ "$waited" -lt 600 ] || e2e_fail "Wine's boot of the prefix (wineboot) still runs after 600 s"
    sleep 1
    waited=$((waited + 1))
  done
}

# The machine a Windows program is built for: i386, x64 or unknown.
e2e_pe_machine() {
  [ -f "$1" ] || { echo unknown; return; }
  local header machine
  header=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || true
  machine=$(od -An -tx2 -j$((${header:-0} + 4)) -N2 "$1" 2>/dev/null | tr -d ' ') || true
  case "$machine" in
  014c) echo i386 ;;
  8664) echo x64 ;;
  *) echo unknown ;;
  esac
}

# The view of HKLM\SOFTWARE that setup.exe, and Wine's msiexec.exe of the same bitness it
# starts, write to: the 32-bit one (Wow6432Node) for the i686 build, the 64-bit one for the
# x64 twin. For `reg ... "$(e2e_setup_reg_view)"`.
e2e_setup_reg_view() {
  if [ "$(e2e_pe_machine "$SETUP_EXE")" = i386 ]; then echo /reg:32; else echo /reg:64; fi
}

e2e_can_run_32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

# Marks a case written for the x64 twin: the registry values it writes or reads are in the
# 64-bit view of HKLM\SOFTWARE (reg ... /reg:64) and its folders under C:\Program Files,
# which is what the x64 setup.exe sees. The i686 setup.exe that ships reads the 32-bit view
# (Wow6432Node) and C:\Program Files (x86) instead, so a pass here says nothing about it
# (tests/e2e/shipped_i686.sh runs it where the two differ); given the i686 build, the case
# is skipped. REASON says what depends on the view.
e2e_written_for_x64_view() {
  [ "$(e2e_pe_machine "$SETUP_EXE")" = x64 ] ||
    e2e_skip "written for the x64 build's registry view ($1); the i686 build runs in shipped_i686"
  # Said once, before the case restarts itself under its X server.
  [ -n "${E2E_UNDER_XVFB:-}" ] ||
    e2e_log "x64 twin: expects the 64-bit registry view and C:\\Program Files ($1);" \
      "not a check of the shipped i686 build"
}

e2e_cleanup() {
  local rc=$?
  e2e_stop_window_watch
  e2e_remove_recording_msiexec
  if [ -n "${E2E_STATUSMON_PID:-}" ]; then kill "$E2E_STATUSMON_PID" 2>/dev/null || true; fi
  e2e_remove_host_ini
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$E2E_WORK"
  exit "$rc"
}

e2e_drive_c() { echo "$WINEPREFIX/drive_c"; }

# This computer's name as Windows programs see it.
e2e_computer_name() {
  e2e_wine "$E2E_TIMEOUT" cmd /c echo %COMPUTERNAME% | tr -d '\r\n'
}

# The TEMP folder as Windows programs see it (C:\users\...\Temp).
e2e_temp_win() {
  e2e_wine "$E2E_TIMEOUT" cmd /c echo %TEMP% | tr -d '\r\n'
}

# The setup log (_SETUP.LOG in TEMP) as a file of this machine.
e2e_setup_log_path() {
  e2e_wine "$E2E_TIMEOUT" winepath -u "$(e2e_temp_win)\\_SETUP.LOG" | tr -d '\r\n'
}

# --- The medium ---------------------------------------------------------------------------

# A fresh folder C:\media\<case> holding setup.exe; sets MEDIUM_DIR and MEDIUM_WIN.
e2e_new_medium() {
  local name=${1:-$E2E_CASE}
  e2e_require_file setup.exe "$SETUP_EXE"
  MEDIUM_DIR="$(e2e_drive_c)/media/$name"
  MEDIUM_WIN="C:\\media\\$name"
  rm -rf "$MEDIUM_DIR"
  mkdir -p "$MEDIUM_DIR"
  cp "$SETUP_EXE" "$MEDIUM_DIR/setup.exe"
  # The recording installer in place records into the newest medium.
  if [ -n "${SETUP_RECORD:-}" ]; then
    export SETUP_RECORD="$MEDIUM_WIN\\record.txt" SETUP_EXITCODE_FILE="$MEDIUM_WIN\\exitcode.txt"
  fi
}

# A copy of the build's sample medium (setup.exe, sample.msi and its transforms) in
# C:\media\<name>; sets MEDIUM_DIR and MEDIUM_WIN.
e2e_sample_medium() {
  local sample
  sample="$(dirname "$SETUP_EXE")/sample-medium"
  e2e_require_file sample.msi "$sample/sample.msi"
  e2e_require_file 1036.mst "$sample/1036.mst"
  MEDIUM_DIR="$(e2e_drive_c)/media/$1"
  MEDIUM_WIN="C:\\media\\$1"
  rm -rf "$MEDIUM_DIR" && mkdir -p "$(dirname "$MEDIUM_DIR")" && cp -r "$sample" "$MEDIUM_DIR"
}

# The launcher starts the system folder's msiexec.exe by its full path: the recording
# installer takes its place there (System32, or SysWOW64 for a 32-bit setup.exe), and Wine
# runs it instead of its own program while WINEDLLOVERRIDES holds msiexec.exe=n. Its record
# goes to $MEDIUM_DIR/record.txt, its exit codes come from exitcode.txt there. Wine's own
# msiexec.exe is put back by e2e_remove_recording_msiexec and when the case ends.
e2e_add_recording_msiexec() {
  e2e_require_file msiexec.exe "$MSIEXEC_EXE"
  e2e_replace_system_msiexec "$MSIEXEC_EXE"
  export SETUP_RECORD="$MEDIUM_WIN\\record.txt" SETUP_EXITCODE_FILE="$MEDIUM_WIN\\exitcode.txt"
}

# The system's msiexec.exe becomes a file that is no program: the installer cannot start.
e2e_break_system_msiexec() {
  echo "not a program" >"$E2E_WORK/notaprogram.exe"
  e2e_replace_system_msiexec "$E2E_WORK/notaprogram.exe"
}

# The msiexec.exe that setup.exe starts, as a file of the prefix.
e2e_system_msiexec() {
  local folder=system32
  [ "$(e2e_pe_machine "$SETUP_EXE")" = i386 ] && folder=syswow64
  echo "$(e2e_drive_c)/windows/$folder/msiexec.exe"
}

e2e_replace_system_msiexec() {
  local target
  target=$(e2e_system_msiexec)
  [ -f "$target.wine" ] || cp "$target" "$target.wine"
  cp "$1" "$target"
  case ";$WINEDLLOVERRIDES;" in
  *";msiexec.exe=n;"*) ;;
  *) export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;msiexec.exe=n" ;;
  esac
}

e2e_remove_recording_msiexec() {
  local folder
  for folder in system32 syswow64; do
    local target="$(e2e_drive_c)/windows/$folder/msiexec.exe"
    if [ -f "$target.wine" ]; then mv -f "$target.wine" "$target"; fi
  done
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES//;msiexec.exe=n/}"
  unset SETUP_RECORD SETUP_EXITCODE_FILE
}

# Writes standard input to a file of the medium with Windows line ends:
#   e2e_medium_file setup.inf <<'EOF' ... EOF
e2e_medium_file() {
  sed 's/\r*$/\r/' >"$MEDIUM_DIR/$1"
}

# setupres.ini with the English texts the cases look for, and an empty setup.icf.
e2e_medium_catalogue() {
  e2e_medium_file setupres.ini <<'INI'
[1033]
9=Setup cannot continue
INI
  e2e_medium_file setup.icf </dev/null
}

# A fresh medium of the smallest install: a setup.inf that names the product "Test Agent"
# and the package agent.msi, the catalogue, and a recording msiexec.exe.
e2e_agent_medium() {
  e2e_new_medium
  e2e_add_recording_msiexec
  e2e_medium_file setup.inf <<'INF'
[Setup]
ProductName=Test Agent
MSIPKG=agent.msi
INF
  e2e_medium_catalogue
}

e2e_host_ini_path() { echo "$(e2e_drive_c)/windows/HOST.INI"; }

e2e_host_ini_exists() {
  find "$(e2e_drive_c)/windows" -maxdepth 1 -iname host.ini | grep -q .
}

e2e_remove_host_ini() {
  find "$(e2e_drive_c)/windows" -maxdepth 1 -iname host.ini -delete 2>/dev/null || true
}

# --- Running setup.exe --------------------------------------------------------------------

# For cases that may answer a restart prompt Yes: setup.exe becomes the test build whose
# restarts are appended to the file RECORD (a Windows path) instead of ending Wine's
# session (tests/e2e/tools/restart_record.cpp). The shipped setup.exe has no such switch.
e2e_record_restarts() {
  e2e_require_file "setup.exe with recorded restarts" "$SETUP_NORESTART_EXE"
  SETUP_EXE=$SETUP_NORESTART_EXE
  export SETUP_TEST_RESTART_RECORD="$1"
  # A medium made before gets it too.
  if [ -n "${MEDIUM_DIR:-}" ] && [ -f "$MEDIUM_DIR/setup.exe" ]; then cp "$SETUP_EXE" "$MEDIUM_DIR/setup.exe"; fi
}

# Runs setup.exe of the medium with ARGS from the medium folder through runexit.exe.
# Sets SETUP_EXIT (the full 32-bit exit code), SETUP_SECONDS and WINDOWS_SEEN (captions of
# the windows it showed); fails on a time-out.
e2e_run_setup() {
  e2e_run_setup_watching "" "$@"
}

# The same, clicking the only button of each box shown, for runs that may ask the user.
e2e_run_setup_answering() {
  e2e_run_setup_watching answer "$@"
}

# The launcher hands the installer no file that is not there (another user could put one
# there first), so a medium gets the files its setup.inf names where they are missing: an
# empty package for MSIPKG, MINORPKG, MSMSetup and each database's of [SAP] (the recording
# installer reads none), and beside each product package an empty transform <id>.mst for
# 1033, for each language folder of the medium and for setup.icf's LanguageID.
# e2e_run_setup calls it, a case that starts setup.exe otherwise calls it first; a case
# that shows what an absent file does sets E2E_KEEP_ABSENT=1 around its run.
e2e_give_medium_its_files() {
  [ "${E2E_KEEP_ABSENT:-0}" = 1 ] && return 0
  local inf="$MEDIUM_DIR/setup.inf" key value path folder id ids section=
  [ -f "$inf" ] || return 0
  ids="1033 $(find "$MEDIUM_DIR" -mindepth 1 -maxdepth 1 -type d -regex '.*/[0-9][0-9][0-9][0-9]$' \
    -printf '%f ' 2>/dev/null)"
  [ -f "$MEDIUM_DIR/setup.icf" ] &&
    ids="$ids $(tr -d '\r' <"$MEDIUM_DIR/setup.icf" | sed -n 's/^LanguageID=\([0-9]\{4\}\)$/\1/p')"
  while IFS='=' read -r key value; do
    case "$key" in \[*) section=$key && continue ;; esac
    case "$section/$key" in */MSIPKG | */MINORPKG | */MSMSetup | "[SAP]"/?*) ;; *) continue ;; esac
    value=${value//\\//}
    # A full path (C:\..., \\server\...) is the case's own to provide.
    case "$value" in "" | ?:/* | //*) continue ;; esac
    path="$MEDIUM_DIR/$value"
    mkdir -p "$(dirname "$path")"
    [ -e "$path" ] || : >"$path"
    [ "$key" = MSMSetup ] && continue
    folder=$(dirname "$path")
    for id in $ids; do [ -e "$folder/$id.mst" ] || : >"$folder/$id.mst"; done
  done < <(tr -d '\r' <"$inf")
}

e2e_run_setup_watching() {
  local answer=$1 started ended
  shift
  e2e_give_medium_its_files
  e2e_start_window_watch "$answer"
  started=$(date +%s%N)
  e2e_runexit "$MEDIUM_WIN\\setup.exe" "$@"
  ended=$(date +%s%N)
  e2e_stop_window_watch
  [ -z "$WINDOWS_SEEN" ] || e2e_log "windows shown: ${WINDOWS_SEEN//$'\n'/, }"
  SETUP_SECONDS=$(((ended - started) / 1000000000))
  [ "$RUN_OUTPUT" != timeout ] ||
    e2e_fail "setup.exe${*:+ $*} still ran after ${E2E_TIMEOUT}s (waiting for input?)"
  SETUP_EXIT=$(sed -n 's/^exit=\([0-9]*\)$/\1/p' <<<"$RUN_OUTPUT")
  [ -n "$SETUP_EXIT" ] || e2e_fail "no exit code from runexit: $RUN_OUTPUT"
  e2e_log "setup.exe${*:+ $*} exited with $SETUP_EXIT after ${SETUP_SECONDS}s"
}

# Runs a Windows program with ARGS from the medium folder through runexit.exe, ended after
# E2E_TIMEOUT; RUN_OUTPUT is what runexit printed: "exit=<full exit code>" or "timeout".
e2e_runexit() {
  e2e_require_file runexit.exe "$RUNEXIT_EXE"
  RUN_OUTPUT=$(cd "$MEDIUM_DIR" &&
    e2e_wine $((E2E_TIMEOUT + 10)) "$RUNEXIT_EXE" --timeout $((E2E_TIMEOUT * 1000)) "$@" |
    tr -d '\r') || true
}

e2e_expect_exit() {
  [ "$SETUP_EXIT" = "$1" ] || e2e_fail "setup.exe exit code $SETUP_EXIT, expected $1"
}

# --- statusmon.exe ------------------------------------------------------------------------

# Starts statusmon.exe in the background (ARGS: its options) and waits until it listens.
# Without --port it listens on the mailslot only: the status port is one for the whole
# machine, and cases of other Wine prefixes may run at the same time.
e2e_start_statusmon() {
  e2e_require_file statusmon.exe "$STATUSMON_EXE"
  E2E_STATUS_OUT="$E2E_WORK/statusmon.out"
  E2E_STATUS_ERR="$E2E_WORK/statusmon.err"
  E2E_STATUS_SLOT='\\.\mailslot\SetupStatus'
  local previous="" port=(--port 0)
  for arg in "$@"; do
    [ "$previous" = --name ] && E2E_STATUS_SLOT="\\\\.\\mailslot\\$arg"
    [ "$arg" = --port ] && port=()
    previous=$arg
  done
  set -- "${port[@]}" "$@"
  local attempt
  for attempt in 1 2; do
    # Both emptied here, before the wait below reads them: the program's own redirection
    # empties them only once it runs, and until then the last monitor's "listening on" stays.
    : >"$E2E_STATUS_OUT"
    : >"$E2E_STATUS_ERR"
    # Started without a shell function in between, so that $! is timeout's own process,
    # which hands the signal that stops it on to the program.
    timeout -k 5 $((E2E_TIMEOUT * 4)) "${E2E_WINE_CMD[@]}" "$STATUSMON_EXE" "$@" \
      >"$E2E_STATUS_OUT" 2>"$E2E_STATUS_ERR" &
    E2E_STATUSMON_PID=$!
    e2e_wait_for "statusmon to listen" grep -q "listening on" "$E2E_STATUS_ERR" && return 0
    # A monitor that said why it cannot listen, or ended, is a failure of its own. One that
    # still runs and printed nothing at all hung in its start under Wine (seen once in a
    # whole i686 suite): it is stopped and started once more.
    [ ! -s "$E2E_STATUS_ERR" ] && kill -0 "$E2E_STATUSMON_PID" 2>/dev/null || break
    e2e_log "statusmon printed nothing in ${E2E_TIMEOUT}s; its start is tried once more"
    kill "$E2E_STATUSMON_PID" 2>/dev/null || true
    wait "$E2E_STATUSMON_PID" 2>/dev/null || true
  done
  e2e_fail "statusmon did not start: $(cat "$E2E_STATUS_ERR")"
}

# Ends statusmon.exe once it has printed every message sent so far; STATUS_LINES then
# holds its lines.
e2e_stop_statusmon() {
  e2e_send_status --raw "$E2E_STATUS_END"
  e2e_wait_for "the last status line" e2e_status_end_printed ||
    e2e_fail "statusmon did not print the end marker; it printed: $(cat "$E2E_STATUS_OUT")"
  kill "$E2E_STATUSMON_PID" 2>/dev/null || true
  wait "$E2E_STATUSMON_PID" 2>/dev/null || true
  E2E_STATUSMON_PID=""
  # Wine may keep the slot a moment after its process has gone; a monitor started in that
  # moment loses the slot's name to the old one, and with it the messages sent to it.
  e2e_wait_for "the old status slot to go" e2e_status_slot_gone ||
    e2e_fail "the status slot outlived statusmon"
  STATUS_LINES=$(tr -d '\r' <"$E2E_STATUS_OUT" | grep -vx "raw: $E2E_STATUS_END" || true)
  e2e_log "status lines:${STATUS_LINES:+$'\n'}${STATUS_LINES:- none}"
}

# True when no program listens on the status slot any more: a message cannot be sent.
e2e_status_slot_gone() {
  ! e2e_wine "$E2E_TIMEOUT" "$SENDSTATUS_EXE" --slot "$E2E_STATUS_SLOT" --raw E2E-PROBE \
    >/dev/null 2>&1
}

# statusmon's lines end with CR LF, as Windows console programs write them.
e2e_status_end_printed() { tr -d '\r' <"$E2E_STATUS_OUT" | grep -qx "raw: $E2E_STATUS_END"; }

# Waits until statusmon.exe ends by itself (--count, --idle-exit); fails when it does not
# or when it ends with an error.
e2e_expect_statusmon_exit() {
  e2e_wait_for "statusmon to exit" e2e_statusmon_exited || e2e_fail "statusmon still runs"
  local rc=0
  wait "$E2E_STATUSMON_PID" || rc=$?
  E2E_STATUSMON_PID=""
  [ "$rc" = 0 ] || e2e_fail "statusmon exited with $rc: $(cat "$E2E_STATUS_ERR")"
}

e2e_statusmon_exited() { ! kill -0 "$E2E_STATUSMON_PID" 2>/dev/null; }

# Sends one status message to the slot statusmon listens on (sendstatus.exe ARGS).
e2e_send_status() {
  e2e_require_file sendstatus.exe "$SENDSTATUS_EXE"
  e2e_wine "$E2E_TIMEOUT" "$SENDSTATUS_EXE" --slot "$E2E_STATUS_SLOT" "$@" ||
    e2e_fail "sendstatus $* failed"
}

e2e_expect_status_line() {
  grep -qE -- "$1" <<<"$STATUS_LINES" || e2e_fail "no status line matches /$1/"
}

e2e_expect_no_status_line() {
  if grep -qE -- "$1" <<<"$STATUS_LINES"; then
    e2e_fail "unexpected status line: $(grep -E -- "$1" <<<"$STATUS_LINES")"
  fi
}

# --- Windows on the X server --------------------------------------------------------------

# Notes the caption of every visible window in the background until e2e_stop_window_watch;
# with "answer" it also clicks the bottom middle of each, where a box's only button sits
# (without a window manager, Wine's windows do not take the keyboard focus).
e2e_start_window_watch() {
  E2E_WINDOWS="$E2E_WORK/windows.txt"
  : >"$E2E_WINDOWS"
  e2e_window_watch_loop "${1:-}" &
  E2E_WATCH_PID=$!
}

e2e_window_watch_loop() {
  local answer=$1 id
  while true; do
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
      xdotool getwindowname "$id" >>"$E2E_WINDOWS" 2>/dev/null || true
      [ "$answer" = answer ] && e2e_click_bottom_middle "$id"
    done
    sleep 0.2
  done
}

e2e_click_bottom_middle() {
  local geometry WIDTH HEIGHT
  geometry=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 0
  WIDTH=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  HEIGHT=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  [ -n "$WIDTH" ] && [ -n "$HEIGHT" ] || return 0
  xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT - 13)) click 1 2>/dev/null || true
}

# Sets WINDOWS_SEEN to the distinct captions noted.
e2e_stop_window_watch() {
  [ -n "${E2E_WATCH_PID:-}" ] || return 0
  kill "$E2E_WATCH_PID" 2>/dev/null || true
  wait "$E2E_WATCH_PID" 2>/dev/null || true
  E2E_WATCH_PID=""
  WINDOWS_SEEN=$(sort -u "$E2E_WINDOWS")
}

# --- Helpers ------------------------------------------------------------------------------

# Retries COMMAND for up to E2E_TIMEOUT seconds; false when it never succeeded.
e2e_wait_for() {
  local what=$1 deadline=$((SECONDS + E2E_TIMEOUT))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || {
      e2e_log "gave up waiting for $what"
      return 1
    }
    sleep 0.1
  done
}
