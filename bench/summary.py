#!/usr/bin/env python3
"""The figures of `make bench` in one table, each beside its baseline from the same run and its
bound, with whether the bound is met.

Usage: bench/summary.py RESULTS_DIR
RESULTS_DIR holds bench_NAME.json (Google Benchmark's --benchmark_out) and idle_window.txt
(name=value lines from bench/idle_window.sh). A figure whose program did not run is shown as
missing. The exit status is 0 either way: the table is for reading, the bounds are not a gate.
"""
import json
import os
import sys


def load_counters(folder):
    """{(program, benchmark name): {counter: value}} for every JSON file in the folder."""
    found = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        program = name[: -len(".json")]
        try:
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                report = json.load(f)
        except (OSError, ValueError) as error:
            print(f"{name}: unreadable ({error})", file=sys.stderr)
            continue
        for run in report.get("benchmarks", []):
            values = {k: v for k, v in run.items() if isinstance(v, (int, float))}
            found[(program, run.get("name", ""))] = values
    return found


def load_pairs(path):
    values = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                key, sep, value = line.strip().partition("=")
                if sep:
                    try:
                        values[key] = float(value)
                    except ValueError:
                        pass
    except OSError:
        pass
    return values


# (figure, where the measured value is, where its baseline is or None, bound as (op, limit) or None)
# A place is ("program", "benchmark", "counter") or ("window", "name").
FIGURES = [
    ("first run: slowest frame, ms", ("bench_firstrun", "BM_FirstRun_Shipped/iterations:1", "maxMs"),
     ("bench_firstrun", "BM_FirstRun_Baseline/iterations:1", "maxMs"), ("<=", 16.7)),
    ("first run: 99th percentile frame, ms", ("bench_firstrun", "BM_FirstRun_Shipped/iterations:1", "p99Ms"),
     ("bench_firstrun", "BM_FirstRun_Baseline/iterations:1", "p99Ms"), ("<=", 16.7)),
    ("first run: the language click's frame, ms", ("bench_firstrun", "BM_FirstRun_Shipped/iterations:1", "clickFrameMs"),
     ("bench_firstrun", "BM_FirstRun_Baseline/iterations:1", "clickFrameMs"), ("<=", 16.7)),
    ("idle window over 10 s, % of a core", ("window", "idleCpu"), ("window", "idleCpuBaseline"), ("<=", 5)),
    ("window through the first run, peak MiB", ("window", "firstRunPeakMiB"), None, ("<=", 120)),
    ("idle window, peak MiB", ("window", "idlePeakMiB"), ("window", "idlePeakMiBBaseline"), None),
    ("idle headless frame / a bare canvas frame", ("bench_idle_frame", "BM_IdleFrame_WaitingConversation", "ratio"),
     None, None),
]


def value_at(place, counters, window):
    if place is None:
        return None
    if place[0] == "window":
        return window.get(place[1])
    return counters.get((place[0], place[1]), {}).get(place[2])


def shown(value):
    if value is None:
        return "missing"
    return f"{value:.2f}" if abs(value) < 100 else f"{value:.0f}"


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    counters = load_counters(folder)
    window = load_pairs(os.path.join(folder, "idle_window.txt"))
    rows = [("figure", "measured", "baseline", "bound", "met")]
    for figure, measured_at, baseline_at, bound in FIGURES:
        measured = value_at(measured_at, counters, window)
        baseline = value_at(baseline_at, counters, window)
        met = ""
        if bound and measured is not None:
            op, limit = bound
            met = "yes" if (measured <= limit if op == "<=" else measured >= limit) else "NO"
        rows.append((figure, shown(measured), shown(baseline) if baseline_at else "",
                     f"{bound[0]} {bound[1]:g}" if bound else "", met))
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for n, row in enumerate(rows):
        print("  ".join(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i]) for i, cell in enumerate(row)))
        if n == 0:
            print("  ".join("-" * w for w in widths))
    return 0


if __name__ == "__main__":
    sys.exit(main())
