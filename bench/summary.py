#!/usr/bin/env python3
"""The figures of `make bench` in one table, each beside its baseline from the same run and its
bound, with whether the bound is met.

Usage: bench/summary.py RESULTS_DIR
RESULTS_DIR holds bench_NAME.json (Google Benchmark's --benchmark_out), idle_window.txt and
arriving_window.txt (name=value lines from bench/idle_window.sh and bench/arriving_window.sh). A
figure whose program did not run is shown as missing. The exit status is 0 either way: the table is for reading, the bounds are not a gate.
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
# A place is ("program", "benchmark", "counter") or ("window", "name"). The bound "x<=" limits
# the measured value over its baseline.


def LOAD(megabytes, counter):
    return ("bench_load", f"StoryAndTableLoad/{megabytes}/iterations:3", counter)


def DESTROY(items, counter):
    return ("bench_scene", f"BM_DestroyItems/{items}/iterations:3/manual_time", counter)


def SAVE(entries, counter):
    return ("bench_save", f"SaveByHistory/{entries}", counter)


FIGURES = [
    ("first run: slowest frame, ms", ("bench_firstrun", "BM_FirstRun_Shipped/iterations:1", "maxMs"),
     ("bench_firstrun", "BM_FirstRun_Baseline/iterations:1", "maxMs"), ("<=", 16.7)),
    ("first run: 99th percentile frame, ms", ("bench_firstrun", "BM_FirstRun_Shipped/iterations:1", "p99Ms"),
     ("bench_firstrun", "BM_FirstRun_Baseline/iterations:1", "p99Ms"), ("<=", 16.7)),
    ("first run: the language click's frame, ms", ("bench_firstrun", "BM_FirstRun_Shipped/iterations:1", "clickFrameMs"),
     ("bench_firstrun", "BM_FirstRun_Baseline/iterations:1", "clickFrameMs"), ("<=", 16.7)),
    # The same first run with four other processes busy on the machine, beside the quiet run.
    ("first run, 4 busy processes: slowest frame, ms", ("bench_firstrun", "BM_FirstRun_Loaded/iterations:1", "maxMs"),
     ("bench_firstrun", "BM_FirstRun_Shipped/iterations:1", "maxMs"), ("<=", 16.7)),
    ("first run, 4 busy processes: 99th percentile frame, ms",
     ("bench_firstrun", "BM_FirstRun_Loaded/iterations:1", "p99Ms"),
     ("bench_firstrun", "BM_FirstRun_Shipped/iterations:1", "p99Ms"), ("<=", 16.7)),
    ("idle window over 10 s, % of a core", ("window", "idleCpu"), ("window", "idleCpuBaseline"), ("<=", 5)),
    ("window through the first run, peak MiB", ("window", "firstRunPeakMiB"), None, ("<=", 120)),
    ("idle window, peak MiB", ("window", "idlePeakMiB"), ("window", "idlePeakMiBBaseline"), None),
    ("idle window, music off, beside a bare 20 Hz SDL loop, % of a core", ("window", "idleCpuMusicOff"),
     ("window", "idleCpuBareLoop"), ("x<=", 2)),
    ("idle headless frame / a bare canvas frame", ("bench_idle_frame", "BM_IdleFrame_WaitingConversation", "ratio"),
     None, None),
    # The story and its table loaded together, beside a bare reader pass over the script plus a
    # pass over the table's bytes; the peak heap beside the bytes of both files.
    ("story + table load, 1 MB script, ms", LOAD(1, "loadMs"), LOAD(1, "bareMs"), ("x<=", 1.5)),
    ("story + table load, 5 MB script, ms", LOAD(5, "loadMs"), LOAD(5, "bareMs"), ("x<=", 1.5)),
    ("story + table load, 20 MB script, ms", LOAD(20, "loadMs"), LOAD(20, "bareMs"), ("x<=", 1.5)),
    ("story + table load, 20 MB beside 5 MB, ms", LOAD(20, "loadMs"), LOAD(5, "loadMs"), ("x<=", 4.4)),
    ("story + table load, 1 MB: peak heap beside input, MiB", LOAD(1, "peakMiB"), LOAD(1, "inputMiB"), ("x<=", 3)),
    ("story + table load, 5 MB: peak heap beside input, MiB", LOAD(5, "peakMiB"), LOAD(5, "inputMiB"), ("x<=", 3)),
    ("story + table load, 20 MB: peak heap beside input, MiB", LOAD(20, "peakMiB"), LOAD(20, "inputMiB"), ("x<=", 3)),
    ("the table, then the script (as before), 5 MB, ms", ("bench_load", "OneAfterTheOther/5/iterations:3", "loadMs"),
     ("bench_load", "OneAfterTheOther/5/iterations:3", "bareMs"), None),
]

# Removing K destroyed items beside building the same feed (both O(K) when removal is linear).
for k in (1000, 3000, 10000, 30000):
    FIGURES.append((f"removing {k:,} items: the frame beside building them, ms", DESTROY(k, "frameMs"),
                    DESTROY(k, "buildMs"), ("x<=", 1)))
FIGURES += [
    ("removing 30,000 items: the frame, ms", DESTROY(30000, "frameMs"), DESTROY(1000, "frameMs"), ("<=", 20)),
    ("removing 30,000 items: the slowest frame freeing them after, ms", DESTROY(30000, "laterFrameMaxMs"), None,
     ("<=", 16.7)),
    # Both feeds lie beyond the caches; the objects touched are the same 100 items.
    ("removing the newest 100 of 50,000 items beside of 10,000, ms",
     ("bench_scene", "BM_DestroyNewestOfFeed/50000/iterations:20/manual_time", "frameMs"),
     ("bench_scene", "BM_DestroyNewestOfFeed/10000/iterations:20/manual_time", "frameMs"), ("x<=", 2)),
    # A read of a cached transform costs the same at any depth; after the chain's top moved, each
    # leaf folds its ancestors' local matrices once (O(depth), to keep every value to the bit).
    ("transform read at depth 32 beside depth 1, nothing changed, ns", ("bench_scene", "BM_TransformReads_Steady/32", "nsPerRead"),
     ("bench_scene", "BM_TransformReads_Steady/1", "nsPerRead"), ("x<=", 1.5)),
    ("transform read at depth 32 beside depth 1, after the top moved, ns", ("bench_scene", "BM_TransformReads_Moved/32", "nsPerRead"),
     ("bench_scene", "BM_TransformReads_Moved/1", "nsPerRead"), None),
]
# A drawn conversation frame by the feed's length (the items on screen are found by search).
def FRAME(items):
    return ("bench_conversation", f"BM_ConversationFrame/{items}", "real_time")


for n in (1000, 10000, 50000):
    FIGURES.append((f"conversation frame, {n:,} items beside 100, us", FRAME(n), FRAME(100),
                    ("x<=", 1.2 if n <= 10000 else 1.5)))
# The feed rebuilt from a long record fills from the end: the wait for the first frame beside the
# whole rebuild, and the slowest frame while the older items fill in.
def REBUILD(items, counter):
    return ("bench_conversation", f"BM_RebuildFillingFromTheEnd/{items}/iterations:3/manual_time", counter)


for items in (10000, 50000):
    FIGURES.append((f"feed rebuilt from {items:,} items: until the first frame, beside until whole, ms",
                    REBUILD(items, "firstFrameMs"), REBUILD(items, "wholeMs"), ("<=", 50) if items == 10000 else None))
    FIGURES.append((f"feed rebuilt from {items:,} items: slowest frame while it fills, ms",
                    REBUILD(items, "slowestFillFrameMs"), None, ("<=", 16.7)))
# The heap through six hours of play, read at the same moment of each round of the story.
FIGURES.append(("heap in the last ten minutes of six hours' play, beside the first ten, MiB",
                ("bench_conversation", "BM_SixHourSession/iterations:1", "lastTenMinutesMiB"),
                ("bench_conversation", "BM_SixHourSession/iterations:1", "firstTenMinutesMiB"), ("x<=", 1.1)))
# The save of an answer beside writing the same bytes to the same folder, by history length.
for n in (10, 1000, 100000):
    FIGURES.append((f"save at {n:,} history entries beside writing its bytes, ms", SAVE(n, "saveMs"), SAVE(n, "writeMs"),
                    ("x<=", 3)))
FIGURES += [
    ("encoding 100,000 history entries beside copying its bytes, ms", SAVE(100000, "encodeMs"), SAVE(100000, "copyMs"), None),
    ("sound output at rest, music switched off beside no music, % of a core",
     ("bench_audio", "BM_AudioRest_MutedMusic/iterations:1", "cpuPercent"),
     ("bench_audio", "BM_AudioRest_NoMusic/iterations:1", "cpuPercent"), ("x<=", 1.5)),
    ("sound output at rest, music heard, % of a core", ("bench_audio", "BM_AudioRest_HeardMusic/iterations:1", "cpuPercent"),
     ("bench_audio", "BM_AudioRest_NoMusic/iterations:1", "cpuPercent"), None),
]

# The window at rest (issue 21, the idle window): the sound device closed while nothing is heard,
# beside an open device with nothing playing, whose audio thread still wakes for every buffer.
FIGURES += [
    ("sound output at rest, device resting (music off) beside open with no music, % of a core",
     ("bench_audio", "BM_AudioRest_MutedMusicDeviceResting/iterations:1", "cpuPercent"),
     ("bench_audio", "BM_AudioRest_NoMusic/iterations:1", "cpuPercent"), ("x<=", 0.25)),
    ("a sound asked for on the resting device: wait until it mixes, slowest of 10, ms",
     ("bench_audio", "BM_AudioWake_SoundOnARestingDevice/iterations:10", "wakeMs"), None, ("<=", 16.7)),
]

# The window while messages arrive (bench/arriving_window.sh, arriving_window.txt), music switched
# off: drawing only what changed beside a bare SDL program presenting the whole window at 60 Hz,
# and the same window drawing each changed frame whole; and as shipped with music.
FIGURES += [
    ("window while messages arrive, music off, beside a bare full-window present at 60 Hz, % of a core",
     ("window", "arrivingCpu"), ("window", "arrivingCpuBarePresent"), ("x<=", 3)),
    ("window while messages arrive, music off, each changed frame drawn whole, % of a core",
     ("window", "arrivingCpuWholeFrames"), ("window", "arrivingCpuBarePresent"), None),
    ("window while messages arrive, music heard, % of a core",
     ("window", "arrivingCpuMusicHeard"), ("window", "arrivingCpuBarePresent"), None),
    # The same 30 s headless on the offscreen target: the drawing step of a frame drawn, in parts
    # beside whole.
    ("a frame drawn while messages arrive, in parts beside whole, ms",
     ("bench_arriving", "BM_ArrivingMessages_Parts/iterations:1", "drawMs"),
     ("bench_arriving", "BM_ArrivingMessages_Whole/iterations:1", "drawMs"), None),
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


def shown_bound(bound):
    if not bound:
        return ""
    op, limit = bound
    return f"<= {limit:g} x baseline" if op == "x<=" else f"{op} {limit:g}"


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    counters = load_counters(folder)
    window = load_pairs(os.path.join(folder, "idle_window.txt"))
    window.update(load_pairs(os.path.join(folder, "arriving_window.txt")))
    rows = [("figure", "measured", "baseline", "bound", "met")]
    for figure, measured_at, baseline_at, bound in FIGURES:
        measured = value_at(measured_at, counters, window)
        baseline = value_at(baseline_at, counters, window)
        met = ""
        if bound and measured is not None:
            op, limit = bound
            if op == "x<=":
                met = "" if not baseline else "yes" if measured / baseline <= limit else "NO"
            else:
                met = "yes" if (measured <= limit if op == "<=" else measured >= limit) else "NO"
        rows.append((figure, shown(measured), shown(baseline) if baseline_at else "", shown_bound(bound), met))
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for n, row in enumerate(rows):
        print("  ".join(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i]) for i, cell in enumerate(row)))
        if n == 0:
            print("  ".join("-" * w for w in widths))
    return 0


if __name__ == "__main__":
    sys.exit(main())
