"""statusmon.exe under a push's load, for bench/measure.py.

Several local senders (bench/tools/statusflood.c) write status messages to the monitor's
mailslot as fast as they can, from ten thousand invented computers in turn; then the same
pushes travel as UDP datagrams on the loopback, paced a little above the rate to keep up
with (a UDP sender faster than its receiver loses datagrams, which the monitor counts as
missing), from senders that stand for other computers: they run under a Wine prefix, and so
a Wine server, of their own. The monitor
runs as a pipeline runs it (--json --until-quiet) and ends by itself; its summary object
says how many datagrams it took, how many went missing and when the first and the last
arrived, so the rate is the one it sustained, and received against sent says whether any
was lost. Its peak resident memory, with ten thousand rows and with the table's bound of a
hundred thousand, is the one GNU time reports for it: wait4's own figure for a child of this
script is never below this script's peak (the kernel keeps the peak of the image a child
replaced by exec, and this script's grows with the summaries it reads), which made every UDP
push, measured after the 100,000-row summaries were read, report the same 283 MiB.
"""
import json
import os
import re
import socket
import subprocess
import time
from pathlib import Path

SLOT_NAME = "BenchStatus"
# What the monitor keeps up with: ten thousand computers of a push reporting at once.
TARGET_RATE = 10_000
# What the UDP senders offer together: above the rate the monitor must keep up with, since
# the senders start one after the other and the rate is taken from first to last arrival.
UDP_OFFERED = 12_000
QUIET_S = 3
# The most computers the monitor keeps rows for (statusmon/status_table.h).
MOST_ROWS = 100_000


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def senders_env(wine, statusflood, workdir, udp):
    """The environment the senders run in. Mailslot senders share the monitor's Wine
    server, as the computer's own programs do. UDP senders stand for other computers: they
    run under a Wine prefix of their own, so that their sends are not calls into the
    monitor's Wine server (which serves one call at a time). The prefix is made before the
    push: the monitor would end quiet while a sender waited for it."""
    if not udp:
        return None
    env = dict(os.environ, WINEPREFIX=str(workdir.parent / "senders-prefix"))
    subprocess.run([wine, statusflood], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return env


def run_push(wine, statusmon, statusflood, workdir, senders, names, rounds, udp=False):
    """One push, by mailslot or UDP: returns (sent, failed, the monitor's summary, its peak
    resident KiB, the rate the senders offered)."""
    workdir.mkdir(parents=True, exist_ok=True)
    env = senders_env(wine, statusflood, workdir, udp)
    out_path, err_path = workdir / "statusmon.json", workdir / "statusmon.err"
    port = free_udp_port() if udp else 0
    target = f"udp:127.0.0.1:{port}" if udp else "\\\\.\\mailslot\\" + SLOT_NAME
    pace = [str(UDP_OFFERED // senders)] if udp else []
    rss_path = workdir / "statusmon.rss"
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        monitor = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", str(rss_path),
                                    wine, statusmon, "--json", "--until-quiet", str(QUIET_S),
                                    "--name", SLOT_NAME, "--port", str(port)],
                                   stdout=out, stderr=err)
        deadline = time.monotonic() + 60
        while b"listening on" not in err_path.read_bytes():
            if monitor.poll() is not None or time.monotonic() > deadline:
                raise SystemExit(f"bench: statusmon did not start: {err_path.read_text()}")
            time.sleep(0.05)
        per_sender = names // senders
        floods = [subprocess.Popen([wine, statusflood, target, "BENCH",
                                    str(i * per_sender), str(per_sender), str(rounds)] + pace,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                   env=env)
                  for i in range(senders)]
        reports = [flood.communicate()[0] for flood in floods]
        monitor.wait()
    # A monitor that exits 3 (something was lost) makes time write a line before the figure.
    rss_kb = int(rss_path.read_text().split()[-1])
    sent = failed = 0
    slowest_ms = 1
    for report in reports:
        fields = dict(re.findall(r"(\w+)=(\d+)", report))
        if "sent" not in fields:
            raise SystemExit(f"bench: a sender reported nothing: {report!r}")
        sent += int(fields["sent"])
        failed += int(fields["failed"])
        slowest_ms = max(slowest_ms, int(fields["ms"]))
    summary = json.loads(out_path.read_bytes().splitlines()[-1])
    return sent, failed, summary, rss_kb, sent * 1000 / slowest_ms


def statusmon_rows(Row, met, wine, statusmon, statusflood, workdir, senders=4, rounds=5, runs=3):
    """Each push `runs` times by mailslot and by UDP: the median rate, the lowest peak
    memory (under Wine it varies by some ten MiB from one start to the next, whatever the
    program does)."""
    return (transport_rows(Row, met, wine, statusmon, statusflood, workdir, senders, rounds,
                           runs, udp=False) +
            transport_rows(Row, met, wine, statusmon, statusflood, workdir, senders, rounds,
                           runs, udp=True))


def transport_rows(Row, met, wine, statusmon, statusflood, workdir, senders, rounds, runs, udp):
    names = 10_000
    way = "UDP" if udp else "mailslot"
    workdir = workdir / way.lower()
    many = [run_push(wine, statusmon, statusflood, workdir / "many", senders, names, rounds, udp)
            for _ in range(runs)]
    # The table's bound: what a row costs shows above Wine's own variation.
    most = [run_push(wine, statusmon, statusflood, workdir / "most", senders, MOST_ROWS, 1, udp)
            for _ in range(runs)]
    sent = sum(r[0] for r in many)
    failed = sum(r[1] for r in many)
    received = sum(r[2]["messages"] for r in many)
    missing = sum(r[2].get("missing", 0) for r in many)
    rates = sorted(r[2]["messages"] / (max(r[2]["last_ms"] - r[2]["first_ms"], 1) / 1000)
                   for r in many)
    offered = sorted(r[4] for r in many)[runs // 2]
    rss_kb = min(r[3] for r in many)
    most_kb = min(r[3] for r in most)
    rate = rates[runs // 2]
    computers = many[0][2]["reported"]
    return [
        Row(f"statusmon, {way}: received / sent ({runs} pushes, {senders} senders, "
            f"{computers:,} computers)",
            f"{received:,} / {sent:,} ({failed} writes failed, {missing} missing)", "none lost",
            met(received == sent and failed == 0 and missing == 0)),
        Row(f"statusmon, {way}: sustained rate, --json (median)", f"{rate:,.0f} messages/s "
            f"(senders offered {offered:,.0f}/s)", f">= {TARGET_RATE:,}/s",
            met(rate >= TARGET_RATE)),
        Row(f"statusmon, {way}: peak resident, {computers:,} rows (lowest)",
            f"{rss_kb / 1024:.1f} MiB", "", ""),
        Row(f"statusmon, {way}: peak resident, {MOST_ROWS:,} rows (lowest)",
            f"{most_kb / 1024:.1f} MiB", "(information)", ""),
        Row("  a row, its share of the summary object included (derived)",
            f"{(most_kb - rss_kb) * 1024 / (MOST_ROWS - names):,.0f} bytes", "(information)", ""),
    ]
