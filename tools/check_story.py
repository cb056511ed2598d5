#!/usr/bin/env python3
"""Checks the story script against the term table.

Usage: tools/check_story.py [--story FILE] [--terms FILE] [--no-size-targets] [--quiet] [--relaytool FILE]

Without arguments it checks assets/resources/data.xml and assets/localization/terms.csv of this
repository. Prints the story's counts and the answers per path for every ending, then every
error and warning. Exit status 0 when there is no error, 1 otherwise (warnings do not fail).

Continuity: a comment "<!-- facts: ... -->" right before a block (after its scene comment) says
what the block establishes and what it relies on, in parts separated by semicolons:
"sets A B" (the block establishes the facts A and B), "clears A" (after it, A no longer holds),
"needs A" (every path into the block has passed a block that set A and none that cleared it
since), "needs !A" (no path into the block has A), "needs A>B" (every path into the block on
which A holds has B too), "at HH:MM" (the story clock at the block) and "lull" (a calm moment:
the review conversation may open after this block's answer). A need that some path does not
meet is an error, with such a path as an example.

Walked along every path: the clock never goes back and never jumps further than the blocks and
away notices in between can cover (each block MINUTES_PER_BLOCK, each Wait step its Time); the
battery ("NN%" in a message, the same number in every language) never rises and never falls
faster than the clock allows. No message bubble may pass MAX_BUBBLE characters.

Only the standard library is used: the script is read with xml.etree, the table with the csv
module (RFC 4180: quoted fields may hold commas, quotes and line breaks).
"""

import argparse
import csv
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from collections import Counter
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
DEFAULT_STORY = REPO / "assets" / "resources" / "data.xml"
DEFAULT_TERMS = REPO / "assets" / "localization" / "terms.csv"

GUID_PATTERN = re.compile(r"^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$")
EMPTY_GUID = "00000000-0000-0000-0000-000000000000"

# What the game builds in code: the review branch (its blocks, and the answer at which it opens)
# and the endings that open a comic set. They are read from `relaytool builtins` (load_builtins),
# so the rules live in the game's code only.
REVIEW_GUIDS = set()      # the script must not use these GUIDs
REVIEW_KEYS = []          # every key the review branch shows
REVIEW_MESSAGE_KEYS = []  # of those, the messages (bubbles)
REVIEW_ANSWER_KEYS = []   # and the answers
REVIEW_ANSWER = 0         # the review branch opens at this answer
COMIC_ENDINGS = []        # (name, GUID, comic set)
COMICS_KEYS = [
    "Comics/comics_01_00_00", "Comics/comics_01_00_01", "Comics/comics_01_01_00",
    "Comics/comics_01_02_00", "Comics/comics_01_03_00",
    "Comics/comics_02_00_00", "Comics/comics_02_01_00",
    "Comics/comics_03_00_00", "Comics/comics_03_01_00",
]
# Ending texts and every interface label the scene shows (listed in docs/story.md).
COMMON_KEYS = [
    "Common/id_end_message", "Common/id_hapyend_message", "Common/id_comics",
    "Common/id_settings", "Common/id_music", "Common/id_sound", "Common/id_rate",
    "Common/id_language", "Common/id_language_name", "Common/id_close",
    "Common/id_on", "Common/id_off", "Common/id_choose_language",
    "Common/id_english", "Common/id_russian", "Common/id_title", "Common/id_subtitle",
    "Common/id_developer", "Common/id_test_crash",
]
LANGUAGES = ["English", "Russian"]

# What the shipped story must reach; --no-size-targets skips these (small test scripts).
MIN_BLOCKS, MIN_MESSAGES, MIN_ENDINGS = 60, 500, 8
MIN_ANSWERS_ON_ANY_PATH = 6
LONG_PATH_ANSWERS = 12  # most paths must give at least this many answers
MIN_LULL_SHARE = 0.80   # of the paths that meet the review branch, at least this share at a lull
MAX_ENDING_SHARE, MIN_ENDING_SHARE = 0.25, 0.02  # of all paths, per ending
MAX_BUBBLE, MAX_TEXT, MAX_ANSWER = 100, 300, 70  # a message bubble on a phone; any term; an answer
BATTERY_READING = re.compile(r"(\d{1,3})%")
MINUTES_PER_BLOCK = 45                  # story time one block may cover besides its away notices
BATTERY_SLACK, BATTERY_PER_HOUR = 2, 10  # the most the battery may fall: slack + rate x clock hours
MAX_WALKED_PATHS = 200_000              # the clock and the battery are checked path by path


def find_relaytool(given):
    """The relaytool to ask: --relaytool, $RELAYTOOL, or the one a build of this tree made."""
    if given:
        return given
    if os.environ.get("RELAYTOOL"):
        return Path(os.environ["RELAYTOOL"])
    for build in ("release", "asan", "debug", "bench"):
        candidate = REPO / "build" / build / "relaytool"
        if candidate.exists():
            return candidate
    return None


def load_builtins(relaytool):
    """Fills the built-in tables from `relaytool builtins`; returns an error text or None."""
    global REVIEW_ANSWER
    if relaytool is None:
        return "no relaytool to read the game's built-in blocks from: build it (make build-release) or pass --relaytool"
    try:
        result = subprocess.run([str(relaytool), "builtins"], capture_output=True, text=True, timeout=60)
        data = json.loads(result.stdout) if result.returncode == 0 else None
    except (OSError, subprocess.TimeoutExpired, json.JSONDecodeError) as error:
        return f"{relaytool} builtins: {error}"
    if data is None:
        return f"{relaytool} builtins failed: {result.stderr.strip()}"
    REVIEW_ANSWER = data["ReviewIndex"]
    for block in data["ReviewBlocks"]:
        REVIEW_GUIDS.add(block["Guid"].lower())
        for step in block["Items"]:
            if step["Type"] == "Select":
                REVIEW_ANSWER_KEYS.extend([step["Text1ID"], step["Text2ID"]])
            elif "TextID" in step:
                REVIEW_MESSAGE_KEYS.append(step["TextID"])
    REVIEW_KEYS.extend(dict.fromkeys(REVIEW_MESSAGE_KEYS + REVIEW_ANSWER_KEYS))
    COMIC_ENDINGS.extend((e["Name"], e["Guid"].lower(), e["ComicSet"]) for e in data["ComicEndings"])
    return None


class Report:
    def __init__(self):
        self.errors, self.warnings = [], []

    def error(self, text):
        self.errors.append(text)

    def warn(self, text):
        self.warnings.append(text)


class Block:
    def __init__(self, guid, number, scene):
        self.guid, self.number, self.scene = guid, number, scene
        self.messages, self.waits = 0, 0
        self.keys = []            # story keys, with the "Quest/" prefix
        self.answer_keys = []
        self.targets = []         # GUIDs of the two answers, empty for an ending
        self.sets, self.clears, self.needs = set(), set(), set()
        self.implied = []         # (A, B) of "needs A>B"
        self.lull = False
        self.clock = None         # minutes after noon ("at HH:MM")
        self.away_minutes = 0     # the Time of its Wait steps
        self.text_keys = []       # keys of its Text steps: the message bubbles

    @property
    def is_ending(self):
        return not self.targets

    @property
    def label(self):
        return f"{self.scene} ({self.guid})" if self.scene else self.guid


def normal_guid(text):
    return text.strip().lower()


def read_story(path, report):
    """Returns the blocks in document order, or None when the file cannot be parsed."""
    # Comments are kept: the one before a block names its scene in the messages below.
    parser = ElementTree.XMLParser(target=ElementTree.TreeBuilder(insert_comments=True))
    try:
        root = ElementTree.parse(path, parser).getroot()
    except (OSError, ElementTree.ParseError) as fault:
        report.error(f"{path}: cannot read the story script: {fault}")
        return None
    blocks, scene, facts = [], "", None
    for element in root.iter():
        if element.tag is ElementTree.Comment:
            text = (element.text or "").strip()
            if text.startswith("facts:"):
                facts = text[len("facts:"):]
            else:
                scene = text.split(":")[0]
            continue
        if element.tag != "Block":
            continue
        number = len(blocks) + 1
        where = f"{path.name}: block {number}"
        guid = element.get("GUID")
        if guid is None:
            report.error(f"{where}: no GUID attribute")
            continue
        if not GUID_PATTERN.match(guid.strip()):
            report.error(f"{where}: GUID {guid!r} is not in 8-4-4-4-12 hex form")
            continue
        block = Block(normal_guid(guid), number, scene)
        if facts is not None:
            read_facts(facts, block, f"{where}, {block.label}", report)
        scene, facts = "", None
        read_items(element, block, f"{where}, {block.label}", report)
        blocks.append(block)
    return blocks


def read_facts(text, block, where, report):
    for part in text.split(";"):
        words = part.split()
        if not words:
            continue
        kind, names = words[0], words[1:]
        if kind == "lull" and not names:
            block.lull = True
        elif kind == "at" and len(names) == 1 and read_clock(names[0]) is not None:
            block.clock = read_clock(names[0])
        elif kind == "needs" and names:
            for name in names:
                if ">" in name:
                    block.implied.append(tuple(name.split(">", 1)))
                else:
                    block.needs.add(name)
        elif kind in ("sets", "clears") and names:
            getattr(block, kind).update(names)
        else:
            report.error(f"{where}: facts part {part.strip()!r} is not 'sets A', 'clears A', 'needs A', "
                         f"'needs A>B', 'at HH:MM' or 'lull'")


def read_clock(text):
    """Minutes after noon of "HH:MM": the night runs from the evening into the small hours."""
    match = re.fullmatch(r"(\d{1,2}):(\d{2})", text)
    if not match or int(match[1]) > 23 or int(match[2]) > 59:
        return None
    minutes = int(match[1]) * 60 + int(match[2])
    return minutes - 12 * 60 if minutes >= 12 * 60 else minutes + 12 * 60


def clock_text(minutes):
    return f"{(minutes // 60 + 12) % 24:02d}:{minutes % 60:02d}"


def read_items(element, block, where, report):
    items = list(element.iter("Item"))
    for index, item in enumerate(items):
        kind = item.get("Type")
        if kind in ("Text", "Wait"):
            if not item.get("Text"):
                report.error(f"{where}: {kind} step {index + 1} has no Text key")
                continue
            block.keys.append("Quest/" + item.get("Text"))
            if kind == "Text":
                block.messages += 1
                block.text_keys.append("Quest/" + item.get("Text"))
            else:
                block.waits += 1
                block.away_minutes += read_wait_time(item, f"{where}: Wait step {index + 1}", report)
        elif kind == "Select":
            if index != len(items) - 1:
                report.error(f"{where}: a Select must be the last step of its block")
            read_select(item, block, f"{where}: Select", report)
        else:
            report.error(f"{where}: step {index + 1} has unknown Type {kind!r}")


def read_wait_time(item, where, report):
    """The minutes of the absence, 0 when not given."""
    time = item.get("Time")
    if time is None:
        report.warn(f"{where} has no Time (authors read it)")
    elif not re.fullmatch(r"\s*[+-]?\d+\s*", time):
        report.error(f"{where} has Time {time!r}, not a whole number of minutes")
    else:
        return max(0, int(time))
    return 0


def read_select(item, block, where, report):
    for name in ("Select1", "Select2", "Block1", "Block2"):
        if not item.get(name):
            report.error(f"{where} lacks {name}")
            return
    block.answer_keys += ["Quest/" + item.get("Select1"), "Quest/" + item.get("Select2")]
    for name in ("Block1", "Block2"):
        target = item.get(name)
        if not GUID_PATTERN.match(target.strip()):
            report.error(f"{where}: {name} {target!r} is not a GUID")
            return
        block.targets.append(normal_guid(target))


def read_terms(path, report):
    """Returns {key: {language: text}}, or None when the file cannot be read."""
    try:
        with open(path, encoding="utf-8", newline="") as stream:
            rows = list(csv.reader(stream))
    except (OSError, UnicodeDecodeError, csv.Error) as fault:
        report.error(f"{path}: cannot read the term table: {fault}")
        return None
    if not rows or rows[0] != ["Key"] + LANGUAGES:
        report.error(f"{path}: the header must be Key,{','.join(LANGUAGES)}")
        return None
    terms = {}
    for number, row in enumerate(rows[1:], 2):
        if len(row) != 1 + len(LANGUAGES):
            report.error(f"{path.name}: row {number} has {len(row)} fields, not {1 + len(LANGUAGES)}")
            continue
        key = row[0]
        if key in terms:
            report.error(f"{path.name}: row {number}: key {key} appears twice")
        terms[key] = dict(zip(LANGUAGES, row[1:]))
    return terms


def check_guids(blocks, report):
    seen = Counter(block.guid for block in blocks)
    for guid, count in seen.items():
        if count > 1:
            report.error(f"GUID {guid} is used by {count} blocks")
        if guid == EMPTY_GUID:
            report.error("the all-zero GUID stands for 'no block' and cannot name one")
        if guid in REVIEW_GUIDS:
            report.error(f"GUID {guid} belongs to the built-in review branch")


def check_links(blocks, table, report):
    for block in blocks:
        for target in block.targets:
            if target not in table:
                report.error(f"block {block.label}: an answer leads to missing block {target}")


def reachable_from(start, table):
    seen, todo = {start}, [start]
    while todo:
        for target in table[todo.pop()].targets:
            if target in table and target not in seen:
                seen.add(target)
                todo.append(target)
    return seen


def check_reachable(blocks, table, report):
    seen = reachable_from(blocks[0].guid, table)
    for block in blocks:
        if block.guid not in seen:
            report.error(f"block {block.label} cannot be reached from the first block")


def find_cycle(table):
    """Returns a list of GUIDs forming a cycle, or None."""
    state = {}  # 1 = on the current path, 2 = done

    def visit(guid, path):
        state[guid] = 1
        path.append(guid)
        for target in table[guid].targets:
            if target not in table:
                continue
            if state.get(target) == 1:
                return path[path.index(target):] + [target]
            if target not in state:
                cycle = visit(target, path)
                if cycle:
                    return cycle
        state[guid] = 2
        path.pop()
        return None

    sys.setrecursionlimit(max(1000, 4 * len(table)))
    for guid in table:
        if guid not in state:
            cycle = visit(guid, [])
            if cycle:
                return cycle
    return None


def answers_to_endings(start, table):
    """For every ending: a Counter of answers given on the paths from start to it."""
    memo = {}

    def from_block(guid):
        if guid in memo:
            return memo[guid]
        block = table[guid]
        result = {}
        if block.is_ending:
            result[guid] = Counter({0: 1})
        for target in block.targets:
            if target not in table:
                continue
            for ending, lengths in from_block(target).items():
                merged = result.setdefault(ending, Counter())
                for answers, paths in lengths.items():
                    merged[answers + 1] += paths
        memo[guid] = result
        return result

    return from_block(start)


def check_terms(blocks, terms, report):
    story_keys = {key for block in blocks for key in block.keys + block.answer_keys}
    required = sorted(story_keys) + REVIEW_KEYS + COMMON_KEYS + COMICS_KEYS
    for key in required:
        if key not in terms:
            report.error(f"term {key} is missing")
            continue
        for language in LANGUAGES:
            if not terms[key][language].strip():
                report.error(f"term {key} has no {language} text")
    answer_keys = {key for block in blocks for key in block.answer_keys}
    answer_keys.update(REVIEW_ANSWER_KEYS)
    for key, texts in terms.items():
        for language, text in texts.items():
            limit = MAX_ANSWER if key in answer_keys else MAX_TEXT
            if len(text) > limit:
                report.error(f"term {key} ({language}) is {len(text)} characters long, over {limit}")
    known = set(required)
    for key in terms:
        if key.startswith("Quest/") and key not in known:
            report.warn(f"term {key} is not used by the script")
    check_bubbles(blocks, terms, report)
    check_battery_numbers(blocks, terms, report)


def check_bubbles(blocks, terms, report):
    """A message longer than MAX_BUBBLE characters is too long for a phone's bubble."""
    bubbles = sorted({key for block in blocks for key in block.text_keys} | set(REVIEW_MESSAGE_KEYS))
    for key in bubbles:
        for language, text in terms.get(key, {}).items():
            if len(text) > MAX_BUBBLE:
                report.error(f"message {key} ({language}) is {len(text)} characters long, over {MAX_BUBBLE}: "
                             "split it into two bubbles")


def battery_readings(text):
    return [int(number) for number in BATTERY_READING.findall(text)]


def check_battery_numbers(blocks, terms, report):
    """Every language names the same battery readings."""
    for key in sorted({key for block in blocks for key in block.text_keys}):
        readings = {language: battery_readings(text) for language, text in terms.get(key, {}).items()}
        if len({tuple(numbers) for numbers in readings.values()}) > 1:
            report.error(f"message {key} names the battery differently by language: {readings}")


def topological_order(start, table):
    """The blocks reachable from start, each after every block that leads to it (no cycles)."""
    reachable = reachable_from(start, table)
    waiting = Counter(target for guid in reachable for target in set(table[guid].targets) if target in table)
    order, ready = [], [start]
    while ready:
        guid = ready.pop()
        order.append(guid)
        for target in set(table[guid].targets):
            if target in table:
                waiting[target] -= 1
                if not waiting[target]:
                    ready.append(target)
    return order


def check_facts(start, table, report):
    """Every need of a block holds on every path into it (see the module's description)."""
    order = topological_order(start, table)
    sources = {}
    for guid in order:
        for target in set(table[guid].targets):
            if target in table:
                sources.setdefault(target, []).append(guid)
    must_out, may_out, must_in, may_in = {}, {}, {}, {}
    for guid in order:
        block = table[guid]
        before = sources.get(guid, [])
        must_in[guid] = set.intersection(*(must_out[s] for s in before)) if before else set()
        may_in[guid] = set.union(*(may_out[s] for s in before)) if before else set()
        must_out[guid] = (must_in[guid] - block.clears) | block.sets
        may_out[guid] = (may_in[guid] - block.clears) | block.sets

    def example(guid, faulty):
        """A path from start to guid, going back through blocks after which the fault holds."""
        path = [guid]
        while path[-1] != start:
            before = sources[path[-1]]
            path.append(next((s for s in before if faulty(s)), before[0]))
        return " -> ".join(table[g].scene or g for g in reversed(path))

    established = {name for block in table.values() for name in block.sets}
    for guid in order:
        block = table[guid]
        for need in sorted(block.needs):
            name = need.lstrip("!")
            if name not in established:
                report.error(f"block {block.label} needs {name!r}, which no block sets")
            elif need.startswith("!") and name in may_in[guid]:
                path = example(guid, lambda s: name in may_out[s])
                report.error(f"block {block.label} needs {name!r} unset, but a path into it set it: {path}")
            elif not need.startswith("!") and name not in must_in[guid]:
                path = example(guid, lambda s: name not in must_out[s])
                report.error(f"block {block.label} needs {name!r}, which this path never set: {path}")


def paths_from(table):
    memo = {}

    def count(guid):
        if guid not in memo:
            block = table[guid]
            memo[guid] = 1 if block.is_ending else sum(count(t) for t in block.targets if t in table)
        return memo[guid]

    return count


def check_review_lull(start, table, report, targets):
    """Share of the paths meeting the review branch whose tenth answer is given at a lull."""
    count = paths_from(table)
    layer = Counter({start: 1})   # paths reaching each block as the n-th block played
    for _ in range(REVIEW_ANSWER - 1):
        following = Counter()
        for guid, paths in layer.items():
            for target in table[guid].targets:
                if target in table:
                    following[target] += paths
        layer = following
    meeting = Counter()
    for guid, paths in layer.items():
        if not table[guid].is_ending:
            meeting[guid] = paths * count(guid)
    total = sum(meeting.values())
    if not total:
        return
    calm = sum(paths for guid, paths in meeting.items() if table[guid].lull)
    print(f"review branch opens after a lull on {calm} of {total} paths ({100 * calm / total:.1f}%)")
    if targets and calm < MIN_LULL_SHARE * total:
        worst = sorted((g for g in meeting if not table[g].lull), key=lambda g: -meeting[g])[:4]
        report.error(f"the review branch opens after a lull on only {100 * calm / total:.1f}% of its paths, "
                     f"under {100 * MIN_LULL_SHARE:.0f}%; tenth answers elsewhere: "
                     + ", ".join(f"{table[g].scene or g} ({meeting[g]})" for g in worst))


def check_ending_shares(endings, table, report):
    totals = {guid: sum(lengths.values()) for guid, lengths in endings.items()}
    every = sum(totals.values())
    if not every:
        return
    for guid, paths in totals.items():
        share = paths / every
        if share > MAX_ENDING_SHARE:
            report.error(f"ending {table[guid].label} takes {100 * share:.1f}% of all paths, over {100 * MAX_ENDING_SHARE:.0f}%")
        elif share < MIN_ENDING_SHARE:
            report.warn(f"ending {table[guid].label} takes {100 * share:.2f}% of all paths, under {100 * MIN_ENDING_SHARE:.0f}%")


def walk_paths(start, table):
    """Every path from start to an ending, as a list of GUIDs; None when there are too many."""
    if paths_from(table)(start) > MAX_WALKED_PATHS:
        return None
    paths, todo = [], [[start]]
    while todo:
        path = todo.pop()
        targets = [target for target in table[path[-1]].targets if target in table]
        if not targets:
            paths.append(path)
        todo.extend(path + [target] for target in reversed(targets))
    return paths


class PathFaults:
    """Faults found path by path: one report per block and kind, with the first path found."""

    def __init__(self, table, report):
        self.table, self.report, self.seen = table, report, set()

    def add(self, path, index, kind, text):
        block = self.table[path[index]]
        if (block.guid, kind) in self.seen:
            return
        self.seen.add((block.guid, kind))
        way = " -> ".join(self.table[guid].scene or guid for guid in path[:index + 1])
        self.report.error(f"block {block.label} {text}: {way}")


def check_paths(start, table, terms, report):
    """The implied needs, the clock and the battery along every path (see the module's description)."""
    paths = walk_paths(start, table)
    if paths is None:
        report.warn(f"more than {MAX_WALKED_PATHS} paths: the clock, the battery and 'needs A>B' are not checked")
        return
    faults = PathFaults(table, report)
    for path in paths:
        check_implied_needs(path, table, faults)
        check_clock(path, table, faults)
        if terms is not None:
            check_battery(path, table, terms, faults)


def check_implied_needs(path, table, faults):
    facts = set()
    for index, guid in enumerate(path):
        block = table[guid]
        for first, second in block.implied:
            if first in facts and second not in facts:
                faults.add(path, index, f"implied:{first}>{second}",
                           f"needs {second!r} wherever {first!r} holds, but this path has only {first!r}")
        facts = (facts - block.clears) | block.sets


def check_clock(path, table, faults):
    clock, budget = None, 0
    for index, guid in enumerate(path):
        block = table[guid]
        budget += (MINUTES_PER_BLOCK if index else 0) + block.away_minutes
        if block.clock is None:
            continue
        if clock is not None and block.clock < clock:
            faults.add(path, index, "clock-back",
                       f"says {clock_text(block.clock)}, but this path was already at {clock_text(clock)}")
        elif clock is not None and block.clock - clock > budget:
            faults.add(path, index, "clock-jump",
                       f"says {clock_text(block.clock)}, {block.clock - clock} minutes after {clock_text(clock)}, "
                       f"but the scenes and away notices in between cover only {budget}")
        clock, budget = block.clock, block.away_minutes


def check_battery(path, table, terms, faults):
    clock, last = None, None  # last: (reading, clock when read)
    for index, guid in enumerate(path):
        block = table[guid]
        clock = block.clock if block.clock is not None else clock
        for key in block.text_keys:
            for reading in battery_readings(terms.get(key, {}).get(LANGUAGES[0], "")):
                if last is not None:
                    hours = max(0, (clock or 0) - (last[1] or 0)) / 60
                    allowed = BATTERY_SLACK + BATTERY_PER_HOUR * hours
                    if reading > last[0]:
                        faults.add(path, index, "battery-rises", f"reads {reading}% after {last[0]}% ({key})")
                    elif last[0] - reading > allowed:
                        faults.add(path, index, "battery-falls",
                                   f"reads {reading}% after {last[0]}%, a fall of {last[0] - reading} where the clock "
                                   f"allows {allowed:.0f} ({key})")
                last = (reading, clock)


def long_message_share(blocks, terms):
    keys = {key for block in blocks for key in block.text_keys}
    texts = [terms[key][language] for key in keys if key in terms for language in LANGUAGES]
    return sum(len(text) > MAX_BUBBLE for text in texts), len(texts)


def beat_classes(blocks):
    """Blocks that are versions of one beat: {guid: the first such block's guid}.

    Two blocks are versions of one beat when they establish the same facts (sets and clears)
    and offer the same ways on (the same blocks after their answers): the player who reads one
    instead of the other is told something in other words, but is where the other would be.
    Endings are each their own beat.
    """
    first = {}
    classes = {}
    for block in blocks:
        if block.is_ending:
            classes[block.guid] = block.guid
            continue
        key = (frozenset(block.sets), frozenset(block.clears), frozenset(block.targets))
        classes[block.guid] = first.setdefault(key, block.guid)
    return classes


def distinct_playthroughs(start, table, beat):
    """How many different sequences of beats the paths from start to an ending pass.

    Paths that differ only in which version of a beat they read count once. Counted by grouping
    the blocks the same beat sequence can be at (a subset construction), so no path is walked.
    """
    memo = {}

    def sequences(state):
        if state not in memo:
            total = 1 if any(table[guid].is_ending for guid in state) else 0
            following = {}
            for guid in state:
                for target in table[guid].targets:
                    if target in table:
                        following.setdefault(beat[target], set()).add(target)
            for targets in following.values():
                total += sequences(frozenset(targets))
            memo[state] = total
        return memo[state]

    return sequences(frozenset([start]))


def situations_at_review(start, table):
    """The different sets of facts that hold when the tenth answer is given, over all paths."""
    found = set()
    layer = [(start, frozenset(table[start].sets))]
    for _ in range(REVIEW_ANSWER - 1):
        following = set()
        for guid, facts in layer:
            for target in table[guid].targets:
                if target in table:
                    block = table[target]
                    following.add((target, (facts - block.clears) | block.sets))
        layer = following
    for guid, facts in layer:
        if not table[guid].is_ending:
            found.add(facts)
    return len(found)


def print_variety(blocks, table):
    beat = beat_classes(blocks)
    start = blocks[0].guid
    beats = len(set(beat.values()))
    print(f"different playthroughs: {distinct_playthroughs(start, table, beat)} sequences of beats "
          f"({beats} beats in {len(blocks)} blocks); {situations_at_review(start, table)} sets of facts "
          f"at the tenth answer")


def check_comic_endings(table, report):
    for name, guid, comic_set in COMIC_ENDINGS:
        if guid not in table:
            report.error(f"{name} ({guid}, comic set {comic_set}) is not a block of the script")
        elif not table[guid].is_ending:
            report.error(f"{name} ({guid}) must be an ending, but it ends in a choice")


def print_summary(blocks, table, terms, endings, quiet):
    comic_names = {guid: f"{name}, comic set {comic_set}" for name, guid, comic_set in COMIC_ENDINGS}
    messages = sum(block.messages for block in blocks)
    waits = sum(block.waits for block in blocks)
    ending_blocks = [block for block in blocks if block.is_ending]
    print(f"blocks: {len(blocks)}  messages: {messages}  waits: {waits}  "
          f"choices: {len(blocks) - len(ending_blocks)}  endings: {len(ending_blocks)}")
    if terms is not None:
        long_texts, all_texts = long_message_share(blocks, terms)
        print(f"message texts over {MAX_BUBBLE} characters: {long_texts} of {all_texts}")
    if quiet:
        return
    print("answers per path, by ending:")
    for block in ending_blocks:
        lengths = endings.get(block.guid, Counter())
        if not lengths:
            continue
        label = comic_names.get(block.guid, "plain")
        share = 100 * sum(lengths.values()) / sum(sum(c.values()) for c in endings.values())
        print(f"  {block.label:52}  paths {sum(lengths.values()):6} ({share:4.1f}%)  "
              f"answers {min(lengths):2}..{max(lengths):2}  {label}")


def check_path_lengths(endings, report):
    everything = Counter()
    for lengths in endings.values():
        everything.update(lengths)
    total = sum(everything.values())
    if not total:
        report.error("no path reaches an ending")
        return
    shortest = min(everything)
    if shortest < MIN_ANSWERS_ON_ANY_PATH:
        report.error(f"a path reaches an ending after only {shortest} answer(s), fewer than {MIN_ANSWERS_ON_ANY_PATH}")
    long_paths = sum(paths for answers, paths in everything.items() if answers >= LONG_PATH_ANSWERS)
    review_paths = sum(paths for answers, paths in everything.items() if answers >= REVIEW_ANSWER)
    print(f"paths: {total}  with >= {LONG_PATH_ANSWERS} answers: {long_paths}  "
          f"meeting the review branch (>= {REVIEW_ANSWER} answers): {review_paths}")
    if 2 * long_paths <= total:
        report.error(f"only {long_paths} of {total} paths give {LONG_PATH_ANSWERS} answers or more")


def check_size_targets(blocks, report):
    messages = sum(block.messages for block in blocks)
    endings = sum(block.is_ending for block in blocks)
    if len(blocks) < MIN_BLOCKS:
        report.error(f"{len(blocks)} blocks, fewer than {MIN_BLOCKS}")
    if messages < MIN_MESSAGES:
        report.error(f"{messages} messages, fewer than {MIN_MESSAGES}")
    if endings < MIN_ENDINGS:
        report.error(f"{endings} endings, fewer than {MIN_ENDINGS}")


def main(argv):
    parser = argparse.ArgumentParser(description="Check the story script and its term table.")
    parser.add_argument("--story", type=Path, default=DEFAULT_STORY)
    parser.add_argument("--terms", type=Path, default=DEFAULT_TERMS)
    parser.add_argument("--no-size-targets", action="store_true",
                        help="skip the minimum counts of blocks, messages and endings")
    parser.add_argument("--quiet", action="store_true", help="print counts and faults only")
    parser.add_argument("--relaytool", type=Path, help="the relaytool to read the game's built-in blocks from")
    options = parser.parse_args(argv)

    report = Report()
    fault = load_builtins(find_relaytool(options.relaytool))
    if fault:
        print(f"error: {fault}")
        print("story check: FAILED")
        return 2
    blocks = read_story(options.story, report)
    terms = read_terms(options.terms, report)
    if blocks is not None and not blocks:
        report.error(f"{options.story}: no Block elements")
    if blocks:
        table = {block.guid: block for block in blocks}
        check_guids(blocks, report)
        check_links(blocks, table, report)
        check_reachable(blocks, table, report)
        check_comic_endings(table, report)
        if terms is not None:
            check_terms(blocks, terms, report)
        if not options.no_size_targets:
            check_size_targets(blocks, report)
        cycle = find_cycle(table)
        if cycle:
            report.error("the story loops: " + " -> ".join(table[guid].label for guid in cycle))
            endings = {}
        else:
            endings = answers_to_endings(blocks[0].guid, table)
        print_summary(blocks, table, terms, endings, options.quiet)
        if not cycle:
            check_path_lengths(endings, report)
            check_facts(blocks[0].guid, table, report)
            check_paths(blocks[0].guid, table, terms, report)
            check_review_lull(blocks[0].guid, table, report, not options.no_size_targets)
            if not options.quiet:
                print_variety(blocks, table)
            if not options.no_size_targets:
                check_ending_shares(endings, table, report)

    for text in report.warnings:
        print(f"warning: {text}")
    for text in report.errors:
        print(f"error: {text}")
    print("story check: " + ("FAILED" if report.errors else "passed"))
    return 1 if report.errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
