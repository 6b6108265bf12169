#!/usr/bin/env bash
# One setup of a product at a time: a second setup.exe started while the first waits in its
# installer ends at once with exit code 1618 (retry later) without running the installer
# (quiet; a status host hears the reason over UDP) or after showing message 9014
# (interactive); one started after the first has ended runs.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
e2e_start_wine
e2e_new_medium
e2e_add_recording_msiexec
e2e_medium_file setup.inf <<'INF'
[Setup]
ProductName=%PRODUCT%
MSIPKG=agent.msi
MultiLanguage=0
INF
e2e_medium_file setupres.ini <<'INI'
[1033]
PRODUCT=Test Agent
9011=Install %s
9014=Setup detects another %s setup program is already running!
INI
runs() { grep -c '^cmdline=' "$MEDIUM_DIR/record.txt" 2>/dev/null || echo 0; }
first_installer_runs() { [ "$(runs)" = 1 ]; }

# The first setup waits 10 s in its installer.
e2e_give_medium_its_files
(cd "$MEDIUM_DIR" && SETUP_RECORD_SLEEP_MS=10000 e2e_wine 40 "$RUNEXIT_EXE" "$MEDIUM_WIN\\setup.exe" /q \
  >"$E2E_WORK/first.txt") &
first=$!
# Waits until the first setup's installer runs; stops waiting when that setup has ended.
first_installer_runs_or_first_ended() { first_installer_runs || ! kill -0 "$first" 2>/dev/null; }
e2e_wait_for "the first installer" first_installer_runs_or_first_ended
if ! first_installer_runs; then
  state="it printed: $(tr -d '\r' <"$E2E_WORK/first.txt")"
  kill -0 "$first" 2>/dev/null && state="it still runs"
  setup_log=$(e2e_setup_log_path)
  e2e_fail "the first setup ran no installer; $state; the setup log ends:" \
    "$(tail -n 8 "$setup_log" 2>/dev/null | tr -d '\r' | tr '\n' '|')"
fi

# The second setup tells a status host over UDP why it ended: a push's monitor shows the
# computer as failed with the reason, not as running or silent.
port=$(python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
e2e_start_statusmon --port "$port"
e2e_run_setup /q "/r127.0.0.1:$port"
e2e_stop_statusmon
e2e_expect_exit 1618
[ "$(runs)" = 1 ] || e2e_fail "a quiet second setup ran the installer"
[ -z "$WINDOWS_SEEN" ] || e2e_fail "a quiet second setup showed: $WINDOWS_SEEN"
e2e_expect_status_line '^code=26 level=3 text="another setup of the product is running"'

e2e_run_setup_answering
e2e_expect_exit 1618
[ "$(runs)" = 1 ] || e2e_fail "an interactive second setup ran the installer"
grep -qx 'Install Test Agent' <<<"$WINDOWS_SEEN" || e2e_fail "no box 9014; windows: $WINDOWS_SEEN"

wait "$first"
grep -qx 'exit=0' <(tr -d '\r' <"$E2E_WORK/first.txt") || e2e_fail "first setup: $(cat "$E2E_WORK/first.txt")"
e2e_run_setup /q
e2e_expect_exit 0
[ "$(runs)" = 2 ] || e2e_fail "the setup started after the first had ended did not run"
