#!/usr/bin/env bash
# Status over UDP, the way that reaches a status host on current Windows. Launchers report
# to statusmon.exe on the loopback, named by address (/r127.0.0.1:PORT) and by name
# (/rlocalhost:PORT); a failure text of 519 bytes arrives cut to fit the 424 bytes of a
# message for another computer; a sender whose messages were dropped on purpose shows as
# incomplete and fails --until-quiet. A datagram made on the Linux side from another address
# of the loopback, saying that a computer which failed is installed, changes nothing but is
# flagged, and fails the verdict too.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
e2e_start_wine

# A port of the loopback that no program has now: other cases of other prefixes may run.
port=$(python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')

# The failure that a status host hears as catalogue message 9: long and full of
# backslashes, so that it fills the catalogue's 519 bytes and its escaped form is nearly
# twice as long.
failure_text=$(printf 'Setup cannot continue:'; for _ in $(seq 1 100); do printf '\\\\srv\\'; done)
failure_text=${failure_text:0:519}

# A medium that names no package (the launcher ends with 1620 and reports the failure),
# or one whose recording installer ends with 0.
medium() {
  e2e_new_medium "udp-$1"
  e2e_add_recording_msiexec
  {
    printf '[Setup]\r\nProductName=Test Agent\r\nMultiLanguage=0\r\n'
    [ "$1" = nopackage ] || printf 'MSIPKG=agent.msi\r\n'
  } >"$MEDIUM_DIR/setup.inf"
  printf '[1033]\r\n9=%s%s\r\n' "$failure_text" "beyond the catalogue's buffer" \
    >"$MEDIUM_DIR/setupres.ini"
  echo 0 >"$MEDIUM_DIR/exitcode.txt"
}

# Sends numbered status messages of a computer that is not there, over UDP from Linux, from
# the loopback address SOURCE (Linux answers to every 127.x.y.z).
send_numbered_from() {
  python3 - "$port" "$@" <<'PY'
import socket, sys
port, source, sender, run = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((source, 0))
for item in sys.argv[5:]:
    sequence, code, level = item.split(":")
    s.sendto(f"SETUPSTATUS\t2\tS\t{code}\t{level}\t\t\t\t0\t0\t{sender}\t{run}\t{sequence}".encode(),
             ("127.0.0.1", port))
PY
}
send_numbered() { send_numbered_from 127.0.0.1 "$@"; }

e2e_start_statusmon --json --until-quiet 10 --port "$port"
grep -q "listening on .* and UDP port $port" "$E2E_STATUS_ERR" ||
  e2e_fail "statusmon does not say it listens on port $port: $(cat "$E2E_STATUS_ERR")"
medium nopackage
e2e_run_setup /q "/r127.0.0.1:$port"
e2e_expect_exit 1620
medium good
e2e_run_setup /q "/rlocalhost:$port"
e2e_expect_exit 0
# Message 3 of LOSSY was dropped on purpose.
send_numbered LOSSY e2e00001 1:5:1 2:38:1 4:4:2
# FAILING failed; then someone else says it installed.
send_numbered FAILING e2e00002 1:5:1 2:26:3
send_numbered_from 127.0.0.2 FAILING e2e00002 3:4:2

e2e_wait_for "statusmon to end" e2e_statusmon_exited || e2e_fail "statusmon still runs"
rc=0
wait "$E2E_STATUSMON_PID" || rc=$?
E2E_STATUSMON_PID=""
[ "$rc" = 3 ] || e2e_fail "statusmon exit code $rc with a message missing, expected 3"
grep -q "statusmon: 1 message missing, 1 computer incomplete" "$E2E_STATUS_ERR" ||
  e2e_fail "statusmon does not say what went missing: $(cat "$E2E_STATUS_ERR")"
grep -q "statusmon: 1 computer reported from a second address" "$E2E_STATUS_ERR" ||
  e2e_fail "statusmon does not flag the spoofed datagram: $(cat "$E2E_STATUS_ERR")"

python3 - "$E2E_STATUS_OUT" "$(e2e_computer_name)" "$failure_text" <<'PY' ||
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1], "rb").read().decode("ascii").splitlines()]
summary, messages = lines[-1], lines[:-1]
own, full = sys.argv[2], sys.argv[3]
assert len(full) == 519
mine = [m for m in messages if m["kind"] == "status" and m["computer"] == own]
runs = {}
for m in mine:
    runs.setdefault(m["run"], []).append(m)
# Two launchers, each heard in full: numbers from 1 without a gap, nothing twice.
assert len(runs) == 2, runs.keys()
for run in runs.values():
    assert [m["sequence"] for m in run] == list(range(1, len(run) + 1)), run
    assert not any(m["repeat"] for m in run), run
failed, good = sorted(runs.values(), key=lambda r: r[-1]["code"] != 26)
assert good[-1]["code"] == 4 and good[-1]["level"] == 2, good
failure = failed[-1]
assert failure["code"] == 26 and failure["level"] == 3, failure
text = failure["text"]
assert full.startswith(text) and len(text) < len(full), text

def esc(t):
    return t.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")

fields = ["SETUPSTATUS", "2", failure["form"], str(failure["code"]), str(failure["level"]),
          esc(failure["product"]), "", esc(text), "0", "0", esc(own), failure["run"],
          str(failure["sequence"])]
size = len("\t".join(fields).encode("latin-1"))
# Cut to fit, and no shorter than the last character (an escape: two bytes) demands.
assert 423 <= size <= 424, (size, text)
assert len(text) > 150, len(text)
machine = {m["computer"]: m for m in summary["machines"]}
assert machine[own]["missing"] == 0 and machine[own]["state"] == "installed", machine[own]
assert machine["LOSSY"]["missing"] == 1 and machine["LOSSY"]["state"] == "installed", machine
assert summary["missing"] == 1 and summary["incomplete"] == 1 and summary["ok"] is False, summary
failing = machine["FAILING"]
assert failing["state"] == "failed" and failing["address"] == "127.0.0.1", failing
assert failing["other_address"] == "127.0.0.2" and failing["other_messages"] == 1, failing
assert summary["second_address"] == 1, summary
spoof = [m for m in messages if m.get("computer") == "FAILING" and m["code"] == 4][0]
assert spoof["from"] == "127.0.0.2" and spoof["ignored"] == "second address", spoof
assert all(m["time"].endswith("Z") and len(m["time"]) == 20 for m in messages), messages[0]
PY
  e2e_fail "statusmon's JSON lines fail the checks above; they were:"$'\n'"$(cat "$E2E_STATUS_OUT")"
