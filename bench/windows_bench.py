"""zentrel.exe under Wine, beside the Linux zentrel on this machine: start to
message window ready, data message to post, idle wake-ups and memory.

- Start: from launching the program until Vorlane's substitute, already
  running and looking every 5 ms, finds the window it sends messages to
  (Linux: the message socket). Median of 5 starts, each ended with the close
  message.
- Latency, once the check made 10 s after the start is done: one EEW
  record every second or so, the data message sent by a
  vorlane-sim that reads commands from a pipe; the time of that write is
  compared with the moment the Twitter stand-in (API 1.1) has read the whole
  post. Median and worst of 20, half with a picture.
- Idle wake-ups: context switches of all the program's threads over a quiet
  minute while authorized (under Wine, of the Linux process that runs
  zentrel.exe; the Wine server's are given apart).
- Memory after 1,000 records (posted at the dispatch pace, about four and a
  half minutes): the private memory of the process (Private_Clean +
  Private_Dirty; Wine 8 reports a Windows process's private bytes as 0, so
  under Wine they are read from the Linux process that runs it) and the
  working set (as Windows counts it; Linux: the resident memory).

Run by bench/windows_bench.sh, which sets up the display and the Wine prefix.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows"))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "harness"))
from e2e_latency_bench import EEW, context_switches  # noqa: E402
from winerig import WINE64, WineRig  # noqa: E402
from zentrel_harness import Rig, wait_until  # noqa: E402

STARTS = 5
RECORDS = 20
QUIET_SECONDS = 60
DISPATCH_PACE = 0.26  # faster, the queue grows and late reports are dropped


def linux_memory_mb(pid):
    """(private, resident) in MB of a Linux process."""
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if parts[0] in ("Rss:", "Private_Clean:", "Private_Dirty:"):
                values[parts[0]] = int(parts[1])
    return ((values["Private_Clean:"] + values["Private_Dirty:"]) / 1024, values["Rss:"] / 1024)


def pid_of(name):
    found = subprocess.run(["pgrep", "-n", "-f", name], capture_output=True, text=True).stdout
    return int(found.split()[0]) if found.strip() else None


def after_startup_check(posts_and_requests):
    """Waits for the check Zentrel makes 10 s after its start, so that it
    does not fall into what is measured."""
    wait_until(lambda: any(r["path"] == "/1.1/help/configuration.json"
                           for r in posts_and_requests()), 30, step=0.1)


class WindowsSide:
    """zentrel.exe in a WineRig, driven by one vorlane-sim.exe reading a pipe."""

    def __init__(self, rig):
        self.rig = rig
        self.out = os.path.join(rig.work, "sim.out")
        self.sim = subprocess.Popen([WINE64, rig.program("vorlane-sim.exe"), "--file", "-"],
                                    env=rig.environment(), stdin=subprocess.PIPE,
                                    stdout=open(self.out, "w"), stderr=subprocess.STDOUT,
                                    text=True, encoding="utf-8")
        self.command("clear")
        if not self.wait_output("cleared the list", 60):
            raise RuntimeError("vorlane-sim.exe did not start")

    def command(self, line):
        self.sim.stdin.write(line + "\n")
        self.sim.stdin.flush()

    def output_count(self, text):
        with open(self.out, encoding="utf-8", errors="replace") as f:
            return f.read().count(text)

    def wait_output(self, text, seconds, count=1):
        return wait_until(lambda: self.output_count(text) >= count, seconds, step=0.002)

    def start(self):
        """Seconds from launching zentrel.exe until the window is found."""
        found = self.output_count("found the window")
        started = time.monotonic()
        process = self.rig.launch_zentrel()
        self.command("find 60000")
        if not self.wait_output("found the window", 60, found + 1):
            raise RuntimeError("zentrel.exe's window did not appear")
        return time.monotonic() - started, process

    def close(self, process):
        self.command("close")
        process.wait(30)

    def end(self):
        self.sim.stdin.close()
        self.sim.wait(30)


def windows_figures(memory_records):
    figures = {}
    with WineRig() as rig:
        rig.wait_for_desktop()
        rig.start_standin()
        rig.prepare_appdir(pictures=1)
        side = WindowsSide(rig)
        starts = []
        for _ in range(STARTS):
            seconds, process = side.start()
            starts.append(seconds * 1000)
            time.sleep(3)
            side.close(process)
        figures["start"] = statistics.median(starts)

        _, process = side.start()
        after_startup_check(rig.requests)
        figures["latency"] = latencies(rig.posts, side.command)
        time.sleep(2)
        # Wine runs zentrel.exe in the process it was started as.
        pid = process.pid
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            if b"zentrel.exe" not in cmdline.read():
                raise RuntimeError("process %d is not zentrel.exe" % pid)
        server = pid_of("wineserver")
        before, server_before = context_switches(pid), context_switches(server)
        time.sleep(QUIET_SECONDS)
        figures["wakeups"] = (context_switches(pid) - before) / QUIET_SECONDS
        figures["server_wakeups"] = (context_switches(server) - server_before) / QUIET_SECONDS
        figures["memory_start"] = windows_memory(rig, pid)
        figures["posted"] = feed_records(rig.posts, side.command, memory_records)
        figures["memory_after"] = windows_memory(rig, pid)
        side.close(process)
        side.end()
    return figures


def windows_memory(rig, pid):
    """(private, working set) in MB of zentrel.exe. Wine 8 reports its
    private bytes (PrivateUsage) as 0, so the private memory is the Linux
    process's; the working set is as Windows counts it (windowprobe)."""
    private, _ = linux_memory_mb(pid)
    for line in rig.probe("memory"):
        fields = dict(pair.split("=") for pair in line.split()[1:])
        return private, int(fields["workingset"]) / 2**20
    raise RuntimeError("windowprobe found no zentrel.exe")


def latencies(posts, command):
    random.seed(7)
    before = len(posts())
    sent = []
    for n in range(1, RECORDS + 1):
        picture = "0001" if n % 2 else ""
        sent.append(time.time())
        command("record " + EEW.format(n=n, picture=picture))
        wait_until(lambda: len(posts()) >= before + n, 15, step=0.005)
        time.sleep(1.0 + random.uniform(0, 0.25))
    made = posts()[before:]
    if len(made) != RECORDS:
        raise RuntimeError("only %d of %d records were posted" % (len(made), RECORDS))
    return [(p["received"] - t) * 1000 for p, t in zip(made, sent)]


def feed_records(posts, command, count):
    before = len(posts())
    for n in range(1, count + 1):
        # The shared list holds 31 entries; Vorlane clears a full one first.
        if n % 30 == 1:
            command("clear-init")
        command("record " + EEW.format(n=1000 + n, picture=""))
        time.sleep(DISPATCH_PACE)
    wait_until(lambda: len(posts()) - before >= count, 60, step=0.5)
    time.sleep(1)
    return len(posts()) - before


def linux_figures(memory_records):
    figures = {}
    starts = []
    for _ in range(STARTS):
        with Rig(offscreen=True) as rig:
            rig.start_standin()
            rig.prepare_appdir(pictures=1, api="1.1")
            started = time.monotonic()
            rig.start_zentrel()
            starts.append((time.monotonic() - started) * 1000)
            time.sleep(3)
    figures["start"] = statistics.median(starts)
    with Rig(offscreen=True) as rig:
        rig.start_standin()
        rig.prepare_appdir(pictures=1, api="1.1")
        rig.start_zentrel()
        after_startup_check(rig.requests)
        sim = rig.open_sim()

        def command(line):
            sim.stdin.write(line + "\n")
            sim.stdin.flush()

        figures["latency"] = latencies(rig.posts, command)
        time.sleep(2)
        pid = rig.zentrel.pid
        before = context_switches(pid)
        time.sleep(QUIET_SECONDS)
        figures["wakeups"] = (context_switches(pid) - before) / QUIET_SECONDS
        figures["memory_start"] = linux_memory_mb(pid)
        figures["posted"] = feed_records(rig.posts, command, memory_records)
        figures["memory_after"] = linux_memory_mb(pid)
        command("close")
        sim.stdin.close()
        sim.wait(10)
    return figures


def report(windows, linux, memory_records):
    def row(name, win, lin, unit):
        def cell(value):
            return "-" if value is None else "%.1f %s" % (value, unit)
        print("  %-48s %14s %14s" % (name, cell(win), cell(lin)))

    def get(figures, key, index=None):
        if figures is None:
            return None
        value = figures[key]
        return value[index] if index is not None else value

    print("%-50s %14s %14s" % ("", "Windows/Wine", "Linux"))
    row("start -> message window ready, median of %d" % STARTS, get(windows, "start"),
        get(linux, "start"), "ms")
    for name, pick in (("median", statistics.median), ("worst", max)):
        row("data message -> post received, %s of %d" % (name, RECORDS),
            pick(windows["latency"]), pick(linux["latency"]) if linux else None, "ms")
    row("idle wake-ups per second over %d s" % QUIET_SECONDS, get(windows, "wakeups"),
        get(linux, "wakeups"), "/s")
    row("  the Wine server's, meanwhile", get(windows, "server_wakeups"), None, "/s")
    row("private memory after start", get(windows, "memory_start", 0),
        get(linux, "memory_start", 0), "MB")
    row("private memory after %d records (%d / %s posted)" % (
        memory_records, windows["posted"], linux["posted"] if linux else "-"),
        get(windows, "memory_after", 0), get(linux, "memory_after", 0), "MB")
    row("working set (Linux: resident) after them", get(windows, "memory_after", 1),
        get(linux, "memory_after", 1), "MB")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--memory-records", type=int, default=1000)
    parser.add_argument("--windows-only", action="store_true",
                        help="leave out the Linux column (needs no Linux build)")
    options = parser.parse_args(argv)
    windows = windows_figures(options.memory_records)
    linux = None if options.windows_only else linux_figures(options.memory_records)
    report(windows, linux, options.memory_records)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
