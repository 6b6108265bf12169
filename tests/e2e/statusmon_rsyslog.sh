#!/usr/bin/env bash
# A push collected by a syslog daemon instead of a listening monitor. rsyslog (the recipe of
# docs/status-messages.md: its UDP input on a port of the loopback, one file for the push)
# and a listening statusmon.exe hear the same datagrams: a launcher under Wine reports over
# UDP to a relay that hands each datagram to both, and a sender from the Linux side adds
# computers that failed, installed after a failed step, and bytes that are no status
# message. statusmon.exe --from the collected file must give the listening monitor's JSON
# lines, summary and exit code, times apart.
#
# rsyslog runs as this user with a configuration, work folder and pid file of the case's
# own, loads only its UDP input (no system log socket, no kernel log) and is always
# stopped; the system's syslog configuration is never read or touched.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
command -v rsyslogd >/dev/null || e2e_skip "rsyslogd is missing (scripts/install-deps.sh)"
e2e_start_wine

RSYSLOG_PID="" RELAY_PID=""
stop_collectors() {
  local pid
  for pid in "$RELAY_PID" "$RSYSLOG_PID"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  RSYSLOG_PID="" RELAY_PID=""
}
stop_and_clean_up() {
  local rc=$?
  set +e  # e2e_cleanup takes the case's exit status from $?
  stop_collectors
  (exit "$rc")
  e2e_cleanup
}
trap stop_and_clean_up EXIT

# Two ports of the loopback that no program has now (other cases of other prefixes may
# run), told apart: both are held until each has its own, or two calls could be given the
# same port one after the other.
free_ports() {
  python3 -c 'import socket
held = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))'
}
# True once a program has PORT of the loopback (binding it fails).
port_taken() {
  ! python3 -c 'import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", int(sys.argv[1])))' "$1" 2>/dev/null
}
read -r collector_port monitor_port <<<"$(free_ports)"

# --- The collector: rsyslog as the recipe sets it up ----------------------------------------
collector="$E2E_WORK/rsyslog"
mkdir -p "$collector"
push_log="$collector/push-0001.log"
cat >"$collector/rsyslog.conf" <<CONF
# The datagrams' bytes as they came: no escaping of control characters on receipt (the
# template escapes them, as JSON does), and a message as long as UDP carries.
global(workDirectory="$collector"
       parser.escapeControlCharactersOnReceive="off"
       parser.escapeControlCharacterTab="off"
       maxMessageSize="64k")
module(load="imudp")
# One line a datagram: when it came, from where, and its bytes escaped as in JSON.
template(name="setupstatus" type="string"
         string="%timegenerated:::date-rfc3339% %fromhost-ip% %rawmsg:::json%\n")
ruleset(name="setupstatus") {
  action(type="omfile" file="$push_log" template="setupstatus")
}
input(type="imudp" address="127.0.0.1" port="$collector_port" ruleset="setupstatus")
CONF
rsyslogd -N1 -f "$collector/rsyslog.conf" >"$collector/check.out" 2>&1 ||
  e2e_fail "rsyslog refuses the recipe: $(cat "$collector/check.out")"
rsyslogd -n -f "$collector/rsyslog.conf" -i "$collector/rsyslogd.pid" \
  >"$collector/rsyslogd.out" 2>&1 &
RSYSLOG_PID=$!
e2e_wait_for "rsyslog to listen" port_taken "$collector_port" ||
  e2e_fail "rsyslog does not listen: $(cat "$collector/rsyslogd.out")"

# The relay: each datagram to the relay's port goes on to the collector and the monitor.
# It takes a port of its own choosing and then says which, so that no other program can
# take that port between a choice and the bind.
relay_said="$E2E_WORK/relay.port"
rm -f "$relay_said"
python3 - "$relay_said" "$collector_port" "$monitor_port" <<'PY' &
import os, socket, sys
said, targets = sys.argv[1], [int(p) for p in sys.argv[2:]]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
with open(said + ".new", "w") as f:
    f.write(str(s.getsockname()[1]))
os.rename(said + ".new", said)
out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
while True:
    data = s.recv(65536)
    for port in targets:
        out.sendto(data, ("127.0.0.1", port))
PY
RELAY_PID=$!
e2e_wait_for "the relay to listen" test -s "$relay_said" || e2e_fail "the relay does not listen"
relay_port=$(cat "$relay_said")

# --- The push --------------------------------------------------------------------------------
own=$(e2e_computer_name)
expect_file="$(e2e_drive_c)/media/rsyslog-push.txt"
mkdir -p "$(dirname "$expect_file")"
printf '%s\r\nPCA\r\nPCB.corp.example\r\nPCMISSING\r\n' "$own" >"$expect_file"
e2e_start_statusmon --json --until-quiet 10 --port "$monitor_port" \
  --expect 'C:\media\rsyslog-push.txt'

# A medium that names no package: the launcher ends with 1620 and reports the failure.
e2e_new_medium rsyslog
printf '[Setup]\r\nProductName=Test Agent\r\nMultiLanguage=0\r\n' >"$MEDIUM_DIR/setup.inf"
printf '[1033]\r\n9=Setup cannot continue\r\n' >"$MEDIUM_DIR/setupres.ini"
e2e_run_setup /q "/r127.0.0.1:$relay_port"
e2e_expect_exit 1620

python3 - "$relay_port" <<'PY'
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
def send(data):
    s.sendto(data, ("127.0.0.1", int(sys.argv[1])))
def status(sender, run, sequence, code, level, text=b""):
    form = b"T" if text else b"S"
    send(b"\t".join([b"SETUPSTATUS", b"2", form, b"%d" % code, b"%d" % level, b"", b"", text,
                     b"0", b"0", sender, run, b"%d" % sequence]))
status(b"PCA", b"a0000001", 1, 5, 1)
status(b"PCA", b"a0000001", 2, 4, 2)
status(b"PCB", b"b0000001", 1, 26, 3, b'Component "X" failed: C:\\\\temp\\\\x.log\\tnow \xe9\x85')
status(b"PCB", b"b0000001", 2, 4, 2)
status(b"PCC", b"c0000001", 2, 5, 1)   # not on the list, its first message lost
send(b"not\x01text")
send(b"SETUPSTATUS\t1\tT\t26")
PY

e2e_wait_for "statusmon to end" e2e_statusmon_exited || e2e_fail "statusmon still runs"
listened_rc=0
wait "$E2E_STATUSMON_PID" || listened_rc=$?
E2E_STATUSMON_PID=""
[ "$listened_rc" = 3 ] || e2e_fail "the listening statusmon ended with $listened_rc, expected 3"
cp "$E2E_STATUS_OUT" "$E2E_WORK/listened.jsonl"
datagrams=$(python3 -c 'import json, sys
print(json.loads(open(sys.argv[1], "rb").read().decode("ascii").splitlines()[-1])["messages"])' \
  "$E2E_WORK/listened.jsonl")

# rsyslog writes each datagram as it takes it; it is stopped once all are in the file.
collected() { [ -f "$push_log" ] && [ "$(wc -l <"$push_log")" -ge "$datagrams" ]; }
e2e_wait_for "rsyslog to write $datagrams datagrams" collected ||
  e2e_fail "rsyslog wrote $(wc -l <"$push_log" 2>/dev/null) of $datagrams datagrams"
stop_collectors
e2e_log "rsyslog wrote:"$'\n'"$(cat -v "$push_log")"

# --- The same push, read from the collected file ----------------------------------------------
push_log_win=$(e2e_wine "$E2E_TIMEOUT" winepath -w "$push_log" | tr -d '\r')
from_rc=0
e2e_wine "$E2E_TIMEOUT" "$STATUSMON_EXE" --json --from "$push_log_win" \
  --expect 'C:\media\rsyslog-push.txt' >"$E2E_WORK/from.jsonl" 2>"$E2E_WORK/from.err" ||
  from_rc=$?
[ "$from_rc" = "$listened_rc" ] ||
  e2e_fail "statusmon --from ended with $from_rc, the listening one with $listened_rc: $(cat "$E2E_WORK/from.err")"
python3 - "$E2E_WORK/listened.jsonl" "$E2E_WORK/from.jsonl" "$own" <<'PY' ||
import json, sys
def lines(path):
    return [json.loads(l) for l in open(path, "rb").read().decode("ascii").splitlines()]
TIMES = {"time", "ms", "first_ms", "last_ms", "duration_ms", "first_time", "last_time"}
def timeless(value):
    if isinstance(value, dict):
        return {k: timeless(v) for k, v in value.items() if k not in TIMES}
    if isinstance(value, list):
        return [timeless(v) for v in value]
    return value
listened, read = lines(sys.argv[1]), lines(sys.argv[2])
assert [timeless(l) for l in listened] == [timeless(l) for l in read], (listened, read)
summary = read[-1]
machine = {m["computer"]: m for m in summary["machines"]}
own = sys.argv[3]
assert machine[own]["state"] == "failed" and machine[own]["address"] == "127.0.0.1", machine[own]
assert machine["PCB"]["state"] == "installed" and machine["PCB"]["failed_steps"] == 1, machine
assert machine["PCC"]["expected"] is False and machine["PCC"]["missing"] == 1, machine
assert machine["PCMISSING"] == {"computer": "PCMISSING", "state": "not reported"}
assert summary["ok"] is False and summary["unreadable"] == 2 and summary["not_expected"] == 1
assert summary["first_time"].endswith("Z") and len(summary["first_time"]) == 20, summary
failure = [m for m in read if m.get("computer") == "PCB" and m["code"] == 26][0]
assert failure["text"] == 'Component "X" failed: C:\\temp\\x.log\tnow \u00e9\u0085', failure
PY
  e2e_fail "statusmon --from differs from the listening statusmon; listened:"$'\n'"$(cat "$E2E_WORK/listened.jsonl")"$'\n'"read:"$'\n'"$(cat "$E2E_WORK/from.jsonl")"
