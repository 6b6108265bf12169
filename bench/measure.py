#!/usr/bin/env python3
"""The launcher's benchmark under Wine; bench/run.sh builds, prepares the media and calls it.

Prints one table: the hand-off (launcher start to installer start) and the return (installer
end to launcher end) against a floor program, CPU while waiting, size and imports, private
bytes and peak working set against the floor program's (bench/tools/memwatch.c, their parent,
reads them with GetProcessMemoryInfo), and the status monitor's rate and memory under a push's
load (bench/statusmon_load.py). Each process is accounted by the kernel: wall time around fork
and wait4, CPU during a wait from /proc/<pid>/stat. The Wine loader execs into the Windows process, so the child's pid is the
launcher's own process. The recording installer notes the system time when it starts and ends
(SETUP_RECORD_TIMES); the launcher's start and end are the system time around fork and wait4.
Wine reads the system time from the same clock (CLOCK_REALTIME), to the microsecond.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

from statusmon_load import statusmon_rows

WINDOWS_DLLS = {
    "KERNEL32", "USER32", "GDI32", "ADVAPI32", "SHELL32", "MPR", "WS2_32", "WSOCK32",
    "COMCTL32", "COMDLG32", "OLE32", "OLEAUT32", "VERSION", "SHLWAPI", "RPCRT4", "USERENV",
    "MSVCRT",
}

TARGET_RATIO = 1.15
TARGET_CPU_SHARE = 0.005
# 380 KB read strictly, as 380,000 bytes.
TARGET_I686_BYTES = 380_000
TARGET_MEMORY_RATIO = 1.2
# Starts of each program whose memory memwatch.exe reads; Wine's own share of a process
# varies by some hundred KiB from one start to the next.
MEMORY_RUNS = 5
# What the launcher must still do once the installer has ended, before its main window's
# closing pause: read the exit code, look up the product's key, the restart request and the
# installer service in the registry (some six keys opened), try the access grant on the
# product's key, append its outcome to the setup log (each line opens the log, checks it
# is no link, writes and closes it), report the ending, post its closing message; after the
# pause, destroy the window and end. Each of these is one call into the system, well under a
# millisecond even through Wine's server; the budget leaves room for the scheduler's grain.
RETURN_BUDGET_S = 0.010
# The main window waits this long on the worker's finish message before it closes; the
# launcher's closing sequence asks for it, so the hand-off can never be cheaper by it.
CLOSING_PAUSE_S = 0.1
# Quartiles further apart than this share of the median: other work on the machine
# decided the figure more than the programs did.
BUSY_SPREAD = 0.25
# ... unless they are this close: a few milliseconds are the scheduler's grain, which decides
# a phase of a few milliseconds (the floor's return) on any machine.
BUSY_SPREAD_MIN_S = 0.005
# Samples of a wait start this long after the waited-for program has begun, and end this
# long before it is due to end, so start-up and shut-down stay outside them.
WAIT_MARGIN_S = 1.0


@dataclass
class Run:
    wall_s: float
    cpu_s: float
    maxrss_kb: int
    exit_code: int
    # System time (CLOCK_REALTIME) before the fork and after wait4, in ns since 1970.
    started_ns: int = 0
    ended_ns: int = 0


@dataclass
class Phases:
    """One run's hand-off and return, from the installer's own start and end times."""
    handoff_s: float
    return_s: float


@dataclass
class Row:
    figure: str
    value: str
    target: str
    met: str


def run_accounted(command, cwd, env=None):
    started_ns = time.time_ns()
    started = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - started
    ended_ns = time.time_ns()
    child.returncode = os.waitstatus_to_exitcode(status)
    return Run(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, child.returncode,
               started_ns, ended_ns)


def spread(values):
    """Median and the quartiles around it."""
    q1, median, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return median, q1, q3


def met(ok):
    return "met" if ok else "NOT met"


# --- hand-off and memory -------------------------------------------------------------------


def pe_machine(path):
    """The machine a Windows program is built for: "i686", "x64" or "unknown"."""
    data = Path(path).read_bytes()
    header = int.from_bytes(data[60:64], "little")
    machine = int.from_bytes(data[header + 4:header + 6], "little")
    return {0x14C: "i686", 0x8664: "x64"}.get(machine, "unknown")


def timed_build(args):
    """The build whose programs the hand-off and CPU figures time. The launcher and the floor
    program must be of the same one, and a 32-bit one is not timed where its loader would
    run under an emulator (binfmt_misc), which would time the emulator instead."""
    medium = Path(args.handoff_dir)
    builds = {name: pe_machine(medium / name) for name in ("setup.exe", "floor.exe")}
    if len(set(builds.values())) != 1:
        sys.exit(f"bench: the launcher and the floor program are of different builds: {builds}")
    build = builds["setup.exe"]
    if build != "x64" and Path("/proc/sys/fs/binfmt_misc/qemu-i386").exists():
        sys.exit(f"bench: {build} programs would run emulated here; not timed")
    return build


# FILETIME counts 100 ns from 1601; Unix time counts from 1970.
FILETIME_UNIX_EPOCH = 116_444_736_000_000_000


def installer_times(path):
    """The installer's start and end of one run, in ns since 1970 (SETUP_RECORD_TIMES)."""
    times = dict(line.split("=", 1) for line in path.read_text().split())
    return [(int(times[event]) - FILETIME_UNIX_EPOCH) * 100 for event in ("start", "end")]


def handoff_commands(args):
    """The launcher's and the floor's command lines on the hand-off medium."""
    return {
        "setup": [args.handoff_win + "\\setup.exe", "/q"],
        "floor": [args.handoff_win + "\\floor.exe", "msiexec.exe", "/i", "agent.msi"],
    }


def memory_commands(args):
    """The hand-off's programs, and the floor waiting from a second thread as the launcher's
    install worker does: what one more thread costs on the system measured (information)."""
    commands = handoff_commands(args)
    floor = commands["floor"]
    commands["floor_thread"] = floor[:1] + ["--thread"] + floor[1:]
    return commands


def measure_handoff(args):
    """Alternates the launcher and the floor, so that load on the machine hits both alike."""
    medium = Path(args.handoff_dir)
    env = dict(os.environ, SETUP_RECORD_TIMES=args.handoff_win + "\\times.txt")
    runs = {"setup": [], "floor": []}
    phases = {"setup": [], "floor": []}
    for i in range(args.warmup + args.runs):
        for name, command in handoff_commands(args).items():
            command = [args.wine] + command
            for record in ("record.txt", "times.txt"):
                (medium / record).unlink(missing_ok=True)
            run = run_accounted(command, medium, env)
            if run.exit_code != 0 or not (medium / "record.txt").exists():
                sys.exit(f"bench: {name} run failed (exit {run.exit_code}, installer "
                         f"{'ran' if (medium / 'record.txt').exists() else 'not started'})")
            if i >= args.warmup:
                runs[name].append(run)
                start, end = installer_times(medium / "times.txt")
                phases[name].append(Phases((start - run.started_ns) / 1e9,
                                           (run.ended_ns - end) / 1e9))
    return runs, phases


def busy(*spreads):
    return any(q3 - q1 > max(BUSY_SPREAD * median, BUSY_SPREAD_MIN_S)
               for median, q1, q3 in spreads)


def phase_rows(title, setup_s, floor_s, n, build, budget_s=None):
    """One phase of the run, the launcher's against the floor's: judged on the ratio, or with
    BUDGET_S on the launcher's extra time (difference of the medians), for a phase whose floor
    is a few milliseconds, where a ratio measures the scheduler more than the work."""
    setup, floor = spread(setup_s), spread(floor_s)
    ratio = setup[0] / floor[0]
    extra = setup[0] - floor[0]
    if budget_s is None:
        judged = Row(f"{title}: ratio of medians", f"{ratio:.2f} ({extra * 1000:+.1f} ms)",
                     f"<= {TARGET_RATIO}", met(ratio <= TARGET_RATIO))
    else:
        judged = Row(f"{title}: the launcher's extra time (difference of medians)",
                     f"{extra * 1000:+.1f} ms (ratio {ratio:.2f})",
                     f"<= {budget_s * 1000:.0f} ms, the work left (RETURN_BUDGET_S)",
                     met(extra <= budget_s))
    if busy(setup, floor):
        judged.met = "undecided: machine busy, rerun"
    return [
        Row(f"{title}: {build} setup.exe /q (n={n})", seconds_with_spread(setup), "", ""),
        Row(f"{title}: {build} floor.exe (n={n})", seconds_with_spread(floor), "", ""),
        judged,
        Row("  the fastest runs (least disturbed)",
            f"{(min(setup_s) - min(floor_s)) * 1000:+.1f} ms (ratio {min(setup_s) / min(floor_s):.2f})",
            "(information)", ""),
    ]


def handoff_rows(measured, build):
    runs, phases = measured
    n = len(runs["setup"])
    # The launcher's return includes the closing pause its main window must wait; the floor
    # has none, so the pause is taken off before the two are compared.
    rows = phase_rows("hand-off (launcher start to installer start)",
                      [p.handoff_s for p in phases["setup"]],
                      [p.handoff_s for p in phases["floor"]], n, build)
    rows += phase_rows(
        f"return (installer end to launcher end, less the {CLOSING_PAUSE_S * 1000:.0f} ms pause)",
        [p.return_s - CLOSING_PAUSE_S for p in phases["setup"]],
        [p.return_s for p in phases["floor"]], n, build, RETURN_BUDGET_S)
    setup_wall = spread([r.wall_s for r in runs["setup"]])
    floor_wall = spread([r.wall_s for r in runs["floor"]])
    best_ratio = min(r.wall_s for r in runs["setup"]) / min(r.wall_s for r in runs["floor"])
    rows += [
        Row(f"whole run: {build} setup.exe /q, wall (n={n})", seconds_with_spread(setup_wall), "",
            ""),
        Row(f"whole run: {build} floor.exe, wall (n={n})", seconds_with_spread(floor_wall), "",
            ""),
        Row("whole run: ratio of medians", f"{setup_wall[0] / floor_wall[0]:.2f}",
            "(information)", ""),
        Row(f"  the same less the {CLOSING_PAUSE_S * 1000:.0f} ms closing pause",
            f"{(setup_wall[0] - CLOSING_PAUSE_S) / floor_wall[0]:.2f}", "(information)", ""),
        Row("  ratio of the fastest runs (least disturbed)", f"{best_ratio:.2f}", "(information)",
            ""),
    ]
    return rows


# --- memory ----------------------------------------------------------------------------------


def measure_memory(args):
    """Private bytes and peak working set of the launcher and of the floor program, each read
    by memwatch.exe, their parent, with GetProcessMemoryInfo while they run (alternating,
    as the hand-off does). Under Wine both figures hold Wine's own share of the process,
    alike in the two: the difference is what the launcher itself uses."""
    medium = Path(args.handoff_dir)
    figures = {name: [] for name in memory_commands(args)}
    for _ in range(MEMORY_RUNS):
        for name, command in memory_commands(args).items():
            done = subprocess.run([args.wine, args.memwatch] + command, cwd=medium,
                                  capture_output=True, text=True)
            values = dict(item.split("=", 1) for item in done.stdout.split())
            if done.returncode != 0 or int(values.get("samples", 0)) == 0:
                sys.exit(f"bench: memwatch of {name} failed (exit {done.returncode}): "
                         f"{done.stdout.strip()} {done.stderr.strip()}")
            figures[name].append((int(values["private"]), int(values["peak_working_set"])))
    return figures


def memory_rows(figures, build):
    rows = []
    for index, what in ((0, "private bytes"), (1, "peak working set")):
        setup = statistics.median(f[index] for f in figures["setup"])
        floor = statistics.median(f[index] for f in figures["floor"])
        threaded = statistics.median(f[index] for f in figures["floor_thread"])
        ratio = setup / floor
        rows += [
            Row(f"memory: {what}, {build} setup.exe (n={MEMORY_RUNS})", mebibytes(setup), "", ""),
            Row(f"memory: {what}, {build} floor.exe (n={MEMORY_RUNS})", mebibytes(floor), "", ""),
            Row(f"memory: {what}, the launcher's own (difference)",
                f"{(setup - floor) / 1024:+,.0f} KiB (ratio {ratio:.3f})",
                f"ratio <= {TARGET_MEMORY_RATIO}", met(ratio <= TARGET_MEMORY_RATIO)),
            Row("  of which one more thread, as the floor waiting from a second thread has it",
                f"{(threaded - floor) / 1024:+,.0f} KiB ({mebibytes(threaded)}; ratio "
                f"{threaded / floor:.3f})", "(information)", ""),
        ]
    return rows


def mebibytes(count):
    return f"{count / 1024 / 1024:.1f} MiB"


def seconds_with_spread(values):
    median, q1, q3 = values
    return f"{median * 1000:.0f} ms (IQR {q1 * 1000:.0f}-{q3 * 1000:.0f})"


# --- CPU while waiting ---------------------------------------------------------------------


def cpu_ticks(pid):
    """User and system time of all the process's threads, in clock ticks."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wait_for_file(path, child, timeout_s):
    deadline = time.monotonic() + timeout_s
    while not path.exists():
        if child.poll() is not None or time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def measure_wait(command, cwd, marker, wait_s, env):
    """CPU share of the launcher while the program it waits for runs: sampled from the
    moment that program has written MARKER, inside its WAIT_S of waiting."""
    marker.unlink(missing_ok=True)
    child = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        if not wait_for_file(marker, child, 60):
            return None, "the waited-for program never started"
        begun = time.monotonic()
        time.sleep(WAIT_MARGIN_S)
        ticks0, t0 = cpu_ticks(child.pid), time.monotonic()
        time.sleep(max(0.0, begun + wait_s - WAIT_MARGIN_S - time.monotonic()))
        ticks1, t1 = cpu_ticks(child.pid), time.monotonic()
        if child.poll() is not None:
            return None, "the launcher ended before the program it waits for"
    except FileNotFoundError:
        return None, "the launcher ended during the wait"
    finally:
        child.wait(timeout=wait_s + 60)
    share = (ticks1 - ticks0) / os.sysconf("SC_CLK_TCK") / (t1 - t0)
    return share, f"{(ticks1 - ticks0) * 1000 // os.sysconf('SC_CLK_TCK')} ms CPU in {t1 - t0:.1f} s"


def cpu_row(figure, result):
    share, detail = result
    if share is None:
        return Row(figure, f"not measurable yet: {detail}", f"<= {TARGET_CPU_SHARE:.1%}", "-")
    return Row(figure, f"{share:.2%} ({detail})", f"<= {TARGET_CPU_SHARE:.1%}",
               met(share <= TARGET_CPU_SHARE))


def wait_rows(args, build):
    wait_s = args.wait_ms / 1000
    env = dict(os.environ, SETUP_RECORD_SLEEP_MS=str(args.wait_ms))
    medium = Path(args.handoff_dir)
    (medium / "record.txt").unlink(missing_ok=True)
    installer = measure_wait([args.wine, args.handoff_win + "\\setup.exe", "/q"], medium,
                             medium / "record.txt", wait_s, env)
    pre = Path(args.preinstall_dir)
    runner = measure_wait([args.wine, args.preinstall_win + "\\setup.exe", "/q"], pre,
                          pre / "started.txt", wait_s, dict(os.environ, BENCH_SLEEP_MS=str(args.wait_ms)))
    return [
        cpu_row(f"CPU of {build} setup.exe while the installer runs {wait_s:.0f} s", installer),
        cpu_row(f"CPU of {build} setup.exe while a pre-install command runs {wait_s:.0f} s",
                runner),
    ]


# --- size ------------------------------------------------------------------------------------


def imported_dlls(objdump, program):
    dump = subprocess.run([objdump, "-p", program], check=True, capture_output=True,
                          text=True).stdout
    return [line.split("DLL Name:", 1)[1].strip() for line in dump.splitlines()
            if "DLL Name:" in line]


def size_rows(label, program, objdump, limit):
    size = os.path.getsize(program)
    dlls = imported_dlls(objdump, program)
    foreign = [d for d in dlls if d.upper().removesuffix(".DLL") not in WINDOWS_DLLS]
    size_row = Row(f"size: {label} setup.exe, stripped", f"{size} bytes ({size / 1024:.0f} KiB)",
                   f"<= {limit} bytes" if limit else "", met(size <= limit) if limit else "")
    dll_row = Row(f"imports: {label}", " ".join(dlls), "Windows' DLLs only",
                  met(not foreign) + (f" ({' '.join(foreign)})" if foreign else ""))
    return [size_row, dll_row]


# --- the table -------------------------------------------------------------------------------


def load_row(when):
    """The machine's load average beside the figures: the timed ones depend on it."""
    one, five, fifteen = os.getloadavg()
    return Row(f"machine load {when} (load average, 1/5/15 min; {os.cpu_count()} processors)",
               f"{one:.2f} / {five:.2f} / {fifteen:.2f}", "(information)", "")


def print_table(rows):
    headers = Row("figure", "value", "target", "")
    widths = [max(len(getattr(r, f)) for r in [headers] + rows)
              for f in ("figure", "value", "target", "met")]
    for row in [headers] + rows:
        cells = (row.figure, row.value, row.target, row.met)
        print("| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |")
        if row is headers:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--handoff-dir", required=True)
    parser.add_argument("--handoff-win", required=True)
    parser.add_argument("--preinstall-dir", required=True)
    parser.add_argument("--preinstall-win", required=True)
    parser.add_argument("--setup-i686", required=True)
    parser.add_argument("--setup-x64", required=True)
    parser.add_argument("--objdump-i686", required=True)
    parser.add_argument("--objdump-x64", required=True)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("--wait-ms", type=int, default=20000)
    parser.add_argument("--memwatch", required=True)
    parser.add_argument("--statusmon", required=True)
    parser.add_argument("--statusflood", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--only", choices=["statusmon"])
    args = parser.parse_args()

    started = load_row("at the start")
    monitor = statusmon_rows(Row, met, args.wine, args.statusmon, args.statusflood,
                             Path(args.workdir) / "statusmon")
    if args.only == "statusmon":
        print_table([started] + monitor + [load_row("at the end")])
        return
    build = timed_build(args)
    rows = handoff_rows(measure_handoff(args), build)
    rows += memory_rows(measure_memory(args), build)
    rows += wait_rows(args, build)
    rows += size_rows("i686", args.setup_i686, args.objdump_i686, TARGET_I686_BYTES)
    rows += size_rows("x64", args.setup_x64, args.objdump_x64, 0)
    print_table([started] + rows + monitor + [load_row("at the end")])


if __name__ == "__main__":
    main()
