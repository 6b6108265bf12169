#!/usr/bin/env bash
# A push watched by one statusmon.exe. Launchers of three computers on fixture media (the
# recording installer ends installed, failed and installed needing a restart) report to it,
# with crafted datagrams of other computers, hostile ones among them, and a computer of the
# push that never reports. Its --json lines and summary and its exit code under
# --until-quiet are checked; then its live table is captured from a console (kept as the
# artefact statusmon-console.txt). Last, a push of 500 computers over UDP from the Linux
# side, some failed by two texts, some still running, some installed after a failed step,
# two silent and two not on the list, captured in a larger console when the monitor ends
# (statusmon-push500-console.txt): the failures grouped by their text, the running ones
# marked stale, the title and summary on top.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
e2e_start_wine
CONSOLECAP_EXE="${CONSOLECAP_EXE:-$E2E_TOOLS/consolecap.exe}"
ARTEFACTS="$(dirname "$SETUP_EXE")/tests/e2e/artefacts"

# Windows programs started later take this computer's name from here, so that the launchers
# of one Wine prefix report as different computers.
COMPUTER_KEY='HKLM\System\CurrentControlSet\Control\ComputerName\ActiveComputerName'
OWN_NAME=$(e2e_computer_name)
set_computer_name() {
  e2e_wine "$E2E_TIMEOUT" reg add "$COMPUTER_KEY" /v ComputerName /d "$1" /f >/dev/null
}
restore_name_and_clean_up() {
  local rc=$?
  set +e  # e2e_cleanup takes the case's exit status from $?
  set_computer_name "$OWN_NAME"
  (exit "$rc")
  e2e_cleanup
}
trap restore_name_and_clean_up EXIT

# A medium whose recording installer exits with CODE, run quietly as computer NAME.
push_to() {
  local name=$1 code=$2
  e2e_new_medium "push-$name"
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
10=Installation failure. Please check setup log file %s for detailed information.
INI
  echo "$code" >"$MEDIUM_DIR/exitcode.txt"
  set_computer_name "$name"
  e2e_run_setup_answering /q /r
  e2e_expect_exit "$code"
}

# Waits for statusmon to end by itself; STATUSMON_EXIT is its exit code.
wait_for_statusmon() {
  e2e_wait_for "statusmon to end" e2e_statusmon_exited || e2e_fail "statusmon still runs"
  STATUSMON_EXIT=0
  wait "$E2E_STATUSMON_PID" || STATUSMON_EXIT=$?
  E2E_STATUSMON_PID=""
}

# Checks statusmon's JSON lines with the Python checks on standard input, which see the
# lines as `messages` (every one parsed) and the last, the summary object, as `summary`.
check_json() {
  cat >"$E2E_WORK/checks.py"
  python3 - "$E2E_STATUS_OUT" "$E2E_WORK/checks.py" <<'PY' ||
import json, sys
raw = open(sys.argv[1], "rb").read().decode("ascii").replace("\r\n", "\n").splitlines()
lines = [json.loads(line) for line in raw]
summary, messages = lines[-1], lines[:-1]
assert summary.get("summary") is True, summary
def machine(name):
    return next(m for m in summary["machines"] if m["computer"] == name)
exec(open(sys.argv[2]).read())
PY
    e2e_fail "statusmon's JSON lines fail the checks above; they were:"$'\n'"$(cat "$E2E_STATUS_OUT")"
}

# --- A push with a failure, a computer that stays silent and hostile datagrams --------------
expect_file="$(e2e_drive_c)/media/push.txt"
mkdir -p "$(dirname "$expect_file")"
printf 'PUSH01\r\nPUSH02\r\n# the restart one\r\npush03\r\nPUSH05\r\n' >"$expect_file"
e2e_start_statusmon --json --until-quiet 10 --expect 'C:\media\push.txt'
push_to PUSH01 0
push_to PUSH02 1603
push_to PUSH03 3010
set_computer_name "$OWN_NAME"
e2e_send_status --from PUSH04 --product 4 2 ZODIDEZ ""
e2e_send_status --from PUSH07 26 3 $'Disk "D:\\" full\tnow'
e2e_send_status --from PUSH06 77 1
e2e_send_status --hex 534554555053544154555300ff0a
e2e_send_status --size 70000 x
e2e_send_status --raw $'SETUPSTATUS\t1\tT\t26'
e2e_send_status --raw $'SETUPSTATUS\t1\tQ\t4\t2\t\t\t\t0\t0\tPUSH02'
wait_for_statusmon
[ "$STATUSMON_EXIT" = 3 ] || e2e_fail "statusmon exit code $STATUSMON_EXIT after a failed push, expected 3"
check_json <<'PY'
statuses = [m for m in messages if m["kind"] == "status"]
by = {}
for m in statuses:
    by.setdefault(m["computer"], []).append((m["code"], m["level"], m["name"]))
assert by["PUSH01"] == [(5, 1, "installer started"), (4, 2, "installed")], by["PUSH01"]
assert by["PUSH02"][0] == (5, 1, "installer started") and by["PUSH02"][-1] == (26, 3, "failed"), by
assert by["PUSH03"][-1] == (30, 2, "restart needed"), by["PUSH03"]
assert by["PUSH06"] == [(77, 1, None)], by["PUSH06"]
failed = [m for m in statuses if m["computer"] == "PUSH02" and m["code"] == 26][0]
assert failed["text"].startswith("Installation failure. Please check setup log file"), failed
assert [m for m in statuses if m["computer"] == "PUSH07"][0]["text"] == 'Disk "D:\\" full\tnow'
assert [m for m in statuses if m["computer"] == "PUSH04"][0]["product"] == "ZODIDEZ"
hostile = [(m["kind"], m["size"]) for m in messages if m["kind"] != "status"]
assert hostile == [("not text", 14), ("too long", hostile[1][1]), ("cut", 18),
                   ("unknown form", 33)], hostile
assert hostile[1][1] > 4096
assert all(m["computer"] is None and m["code"] is None for m in messages if m["kind"] != "status")
assert summary["ok"] is False
counts = {k: summary[k] for k in ("reported", "running", "installed", "restart_needed", "failed", "not_reported", "unreadable")}
assert counts == {"reported": 6, "running": 1, "installed": 2, "restart_needed": 1, "failed": 2,
                  "not_reported": 1, "unreadable": 4}, counts
assert machine("PUSH02")["state"] == "failed" and machine("PUSH02")["failure"] == failed["text"]
assert machine("PUSH03")["state"] == "restart needed"
assert machine("PUSH05") == {"computer": "PUSH05", "state": "not reported"}
assert machine("PUSH01")["state"] == "installed" and machine("PUSH01")["messages"] == 2
PY

# --- A push that ended well: exit code 0, whatever else arrived -----------------------------
# Long enough for a Wine program start on a busy machine: the monitor must not end first.
e2e_start_statusmon --json --until-quiet 10
e2e_send_status --from PUSH01 4 2
e2e_send_status --from PUSH02 --product 30 2 ZODIDEZ "Restart needed"
e2e_send_status --hex 00
wait_for_statusmon
[ "$STATUSMON_EXIT" = 0 ] || e2e_fail "statusmon exit code $STATUSMON_EXIT after a good push, expected 0"
check_json <<'PY'
assert summary["ok"] is True and summary["reported"] == 2 and summary["unreadable"] == 1, summary
PY

# --- The live table in a console --------------------------------------------------------------
e2e_require_file consolecap.exe "$CONSOLECAP_EXE"
capture="$E2E_WORK/console.txt"
statusmon_win=$(e2e_wine "$E2E_TIMEOUT" winepath -w "$STATUSMON_EXE" | tr -d '\r')
e2e_wine $((E2E_TIMEOUT * 2)) "$CONSOLECAP_EXE" "$(e2e_wine "$E2E_TIMEOUT" winepath -w "$capture" | tr -d '\r')" \
  140 16 "\"$statusmon_win\" --port 0 --until-quiet 10 --expect C:\\media\\push.txt" \
  >"$E2E_WORK/consolecap.out" 2>"$E2E_WORK/consolecap.err" &
consolecap_pid=$!
e2e_wait_for "statusmon to listen in its console" grep -q "listening on" "$E2E_WORK/consolecap.err" ||
  e2e_fail "statusmon did not start in a console: $(cat "$E2E_WORK/consolecap.err")"
e2e_send_status --from PUSH01 5 1
e2e_send_status --from PUSH02 5 1
e2e_send_status --from PUSH03 --product 34 1 ZODIDEZ '"C:\TEMP\agent.log"'
e2e_send_status --from PUSH01 4 2
e2e_send_status --from PUSH02 26 3 "Installation failure. Please check setup log file C:\TEMP\agent.log for detailed information."
e2e_send_status --from PUSH03 --product 30 2 ZODIDEZ "Restart needed"
e2e_send_status --raw $'SETUPSTATUS\t1\tT\t26'
wait "$consolecap_pid" || e2e_fail "consolecap failed: $(cat "$E2E_WORK/consolecap.err")"
grep -qx 'exit=3' <(tr -d '\r' <"$E2E_WORK/consolecap.out") ||
  e2e_fail "statusmon in a console: $(cat "$E2E_WORK/consolecap.out")"
mkdir -p "$ARTEFACTS"
cp "$capture" "$ARTEFACTS/statusmon-console.txt"
e2e_log "the console showed:"$'\n'"$(cat "$capture")"
for line in '^statusmon on \\\\\.\\mailslot\\SetupStatus \| 7 messages, 1 unreadable$' \
  '^3 machines: 0 running, 1 installed, 1 restart needed, 1 failed; 1 not reported$' \
  '^last unreadable, [0-9]+s ago: cut, 18 bytes: SETUPSTATUS\\t1\\tT\\t26$' \
  '^1 x Installation failure\. Please check setup log file C:\\TEMP\\agent\.log for detailed information\.$' \
  '^     PUSH02$' \
  '^COMPUTER +ADDRESS +STATUS +STARTED +LAST +TOOK +OUTCOME +MISSING +PRODUCT / TEXT$' \
  '^PUSH05 +not reported$' \
  '^PUSH03 +mailslot +30 restart needed +[0-9:]{8} [0-9]+s +[0-9]+s +restart needed +ZODIDEZ: Restart needed$' \
  '^PUSH01 +mailslot +4 installed +[0-9:]{8} [0-9]+s +[0-9]+s +installed$'; do
  grep -qE -- "$line" "$capture" || e2e_fail "the console shows no line matching /$line/"
done

# --- A push of 500 computers: failures grouped by their text, the silent ones stale ------------
port=$(python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
python3 -c 'import sys
sys.stdout.write("".join("PC%03d\r\n" % i for i in range(1, 501)))' >"$(e2e_drive_c)/media/push500.txt"
capture500="$E2E_WORK/console500.txt"
: >"$E2E_WORK/consolecap.err"
# Quiet for 5 s at the end, stale after 3 s: every computer still running when the monitor
# ends has been silent longer than that, however slowly the machine ran.
e2e_wine $((E2E_TIMEOUT * 2)) "$CONSOLECAP_EXE" "$(e2e_wine "$E2E_TIMEOUT" winepath -w "$capture500" | tr -d '\r')" \
  160 50 "\"$statusmon_win\" --port $port --until-quiet 5 --stale 3 --expect C:\\media\\push500.txt" \
  >"$E2E_WORK/consolecap.out" 2>"$E2E_WORK/consolecap.err" &
consolecap_pid=$!
e2e_wait_for "statusmon to listen in its console" grep -q "listening on" "$E2E_WORK/consolecap.err" ||
  e2e_fail "statusmon did not start in a console: $(cat "$E2E_WORK/consolecap.err")"
# PC001-PC015 fail with one text, PC016-PC020 with another, PC021-PC030 are still running,
# PC031-PC033 install after a component failed, PC499 and PC500 never report, PC007 names
# itself with its domain, and OTHER1 and OTHER2 are not on the list. Numbered messages: none
# goes missing.
python3 - "$port" <<'PY'
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sent = 0
def send(sender, run, sequence, code, level, text=""):
    global sent
    form = "T" if text else "S"
    text = text.replace("\\", "\\\\")  # the layout's escape of a backslash
    s.sendto("\t".join(["SETUPSTATUS", "2", form, str(code), str(level), "", "", text, "0", "0",
                        sender, run, str(sequence)]).encode(), ("127.0.0.1", int(sys.argv[1])))
    sent += 1
    if sent % 200 == 0:
        time.sleep(0.05)  # a push's pace, well below what the monitor takes
failure = "Installation failure. Please check setup log file C:\\TEMP\\agent.log for detailed information."
for i in range(1, 499):
    name, run = "PC%03d" % i, "%08x" % i
    if i == 7:
        name += ".corp.example"
    if i <= 15:
        steps = [(5, 1, ""), (26, 3, failure)]
    elif i <= 20:
        steps = [(26, 3, "Setup cannot continue")]
    elif i <= 30:
        steps = [(5, 1, "")]
    elif i <= 33:
        steps = [(29, 1, ""), (26, 3, "Component setup failed"), (5, 1, ""), (4, 2, "")]
    else:
        steps = [(5, 1, ""), (4, 2, "")]
    for sequence, (code, level, text) in enumerate(steps, 1):
        send(name, run, sequence, code, level, text)
for name in ("OTHER1", "OTHER2"):
    send(name, "0000ffff", 1, 4, 2)
PY
wait "$consolecap_pid" || e2e_fail "consolecap failed: $(cat "$E2E_WORK/consolecap.err")"
grep -qx 'exit=3' <(tr -d '\r' <"$E2E_WORK/consolecap.out") ||
  e2e_fail "statusmon of 500 in a console: $(cat "$E2E_WORK/consolecap.out")"
cp "$capture500" "$ARTEFACTS/statusmon-push500-console.txt"
e2e_log "the console of 500 showed:"$'\n'"$(cat "$capture500")"
for line in "^statusmon on .* and UDP port $port \\| 989 messages, 0 unreadable$" \
  '^500 machines: 10 running \(10 stale\), 470 installed, 0 restart needed, 20 failed; 3 installed with failed steps; 2 not reported; 2 not expected$' \
  '^15 x Installation failure\. Please check setup log file C:\\TEMP\\agent\.log for detailed information\.$' \
  '^     PC001 PC002 PC003 PC004 PC005 PC006 PC007\.corp\.example PC008 PC009 PC010 PC011 PC012 PC013 PC014 PC015$' \
  '^5 x Setup cannot continue$' \
  '^     PC016 PC017 PC018 PC019 PC020$' \
  '^PC021 +127\.0\.0\.1 +5 installer started +[0-9:]{8} [0-9]+s +0s +running, stale$' \
  '^PC030 +127\.0\.0\.1 +5 installer started +[0-9:]{8} [0-9]+s +0s +running, stale$' \
  '^PC499 +not reported$' \
  '^PC031 +127\.0\.0\.1 +4 installed +[0-9:]{8} [0-9]+s +[0-9]+s +installed, 1 step failed +' \
  '^OTHER1 +127\.0\.0\.1 +4 installed .* \[not expected\]$' \
  '^\.\.\. [0-9]+ more$'; do
  grep -qE -- "$line" "$capture500" || e2e_fail "the console of 500 shows no line matching /$line/"
done
