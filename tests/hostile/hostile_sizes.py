#!/usr/bin/env python3
"""Hostile sizes: files made or damaged to be huge, fed to the game (headless) and to relaytool.

Each case runs the programs under a limit of time and memory, so a regression fails here instead
of swapping the machine: `prlimit --as` for a plain build, and AddressSanitizer's own
`hard_rss_limit_mb` for a sanitized one (its shadow memory takes terabytes of address space, which
an address-space limit cannot tell from a runaway). Every case checks the message, with its file
and line or byte, and that the last good save is byte for byte what it was.

usage: hostile_sizes.py CASE --relay BIN --relaytool BIN --assets DIR [--sanitized]
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

CYCLE_STORY = """<?xml version="1.0" encoding="utf-8"?>
<Story>
  <Block GUID="40000000-0000-4000-8000-000000000001">
    <Item Type="Text" Text="id00001"/>
    <Item Type="Select" Select1="id00002" Select2="id00003"
          Block1="40000000-0000-4000-8000-000000000002" Block2="40000000-0000-4000-8000-000000000002"/>
  </Block>
  <Block GUID="40000000-0000-4000-8000-000000000002">
    <Item Type="Text" Text="id00004"/>
    <Item Type="Select" Select1="id00002" Select2="id00003"
          Block1="40000000-0000-4000-8000-000000000001" Block2="40000000-0000-4000-8000-000000000001"/>
  </Block>
</Story>
"""
BLOCK_A = "40000000-0000-4000-8000-000000000001"
BLOCK_B = "40000000-0000-4000-8000-000000000002"
MISSING = "0badb10c-0000-4000-8000-000000000000"

# What a normal run needs, with room to spare; each hostile input once asked for gigabytes.
MEMORY_MB = 1024
SECONDS = 60


class Failure(Exception):
    pass


class Case:
    def __init__(self, args, folder):
        self.args = args
        self.folder = folder
        self.data = os.path.join(folder, "data")
        os.makedirs(self.data)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def run(self, command, stdin=None, memory_mb=MEMORY_MB, seconds=SECONDS, stdin_file=None):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        if self.args.sanitized:
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), f"hard_rss_limit_mb={memory_mb}"]))
        else:
            command = ["prlimit", f"--as={memory_mb * 4 << 20}", "--"] + command
        try:
            if stdin_file:
                with open(stdin_file, "rb") as source:
                    done = subprocess.run(command, stdin=source, capture_output=True, timeout=seconds, env=env)
            else:
                done = subprocess.run(command, input=stdin, capture_output=True, timeout=seconds, env=env)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(command)} ran longer than {seconds} s")
        if b"hard rss limit" in done.stderr or b"out of memory" in done.stderr.lower():
            raise Failure(f"{' '.join(command)} went past {memory_mb} MB:\n{done.stderr.decode(errors='replace')}")
        return done

    def relaytool(self, *arguments, stdin=None):
        return self.run([self.args.relaytool] + list(arguments), stdin=stdin)

    def relay(self, scenario, *arguments):
        scenario_file = self.path("scenario.txt")
        with open(scenario_file, "w") as out:
            out.write(scenario)
        return self.run([self.args.relay, "--headless", "--scenario", scenario_file, "--data-dir", self.data,
                         "--assets", self.args.assets, "--language", "English"] + list(arguments))

    def write_save(self, record, name="save.dat"):
        target = os.path.join(self.data, name)
        done = self.relaytool("save", "write", target, stdin=json.dumps(record).encode())
        expect_status(done, 0)
        return target

    def cycle_story(self):
        story = self.path("story.xml")
        with open(story, "w") as out:
            out.write(CYCLE_STORY)
        return story


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def expect_status(done, status):
    if done.returncode != status:
        raise Failure(f"exit status {done.returncode}, expected {status}\nstderr:\n{done.stderr.decode(errors='replace')[-3000:]}")


def expect_message(done, pattern):
    text = done.stderr.decode(errors="replace") + done.stdout.decode(errors="replace")
    if not re.search(pattern, text):
        raise Failure(f"no message matching {pattern!r} in:\n{text[-3000:]}")


def expect_same(path, before, what):
    if not os.path.exists(path) or digest(path) != before:
        raise Failure(f"{what} ({path}) is not byte-identical to the last good save")


def cycle(entries):
    return {"History": [BLOCK_A if i % 2 == 0 else BLOCK_B for i in range(entries)], "Language": "English"}


def long_history_save(case, entries):
    """save.dat with a History of `entries` alternating blocks, as .NET would write it.

    relaytool writes no save the game would refuse, so the file is spliced from two it writes:
    with one and two entries they differ only in the list's two counts and the array's length
    (three Int32 fields) and in one more ClassWithId record of 25 bytes a GUID.
    """
    one = open(case.write_save(cycle(1), "one.dat"), "rb").read()
    two = open(case.write_save(cycle(2), "two.dat"), "rb").read()
    record = 25
    head = len(one) - 1 - record
    counts = [i for i in range(head) if one[i] != two[i]]
    if len(counts) != 3 or any(one[i:i + 4] != (1).to_bytes(4, "little") for i in counts):
        raise Failure(f"unexpected save layout: the files differ at {counts}")
    prefix = bytearray(one[:head])
    for i in counts:
        prefix[i:i + 4] = entries.to_bytes(4, "little")
    first, second = two[head:head + record], two[head + record:head + 2 * record]
    body = bytearray()
    for n in range(entries):
        entry = bytearray(first if n % 2 == 0 else second)
        entry[1:5] = (-(7 + n)).to_bytes(4, "little", signed=True)
        body += entry
    target = os.path.join(case.data, "save.dat")
    with open(target, "wb") as out:
        out.write(bytes(prefix) + bytes(body) + b"\x0b")
    return target


def huge_history(case, entries):
    """A valid cycle too long for a save: refused by its size with a message, kept aside."""
    story = case.cycle_story()
    save = long_history_save(case, entries)
    before = digest(save)
    size = os.path.getsize(save)
    dumped = case.relaytool("save", "dump", save)
    expect_status(dumped, 1)
    expect_message(dumped, rf"save\.dat is {size} bytes, more than the 1048576")
    expect_same(save, before, "save.dat after relaytool")
    played = case.relay("frames 2\n", "--story", story)
    expect_status(played, 0)
    expect_message(played, rf"save\.dat is {size} bytes, more than the 1048576 .*kept beside it as save\.dat\.unreadable")
    expect_same(os.path.join(case.data, "save.dat.unreadable"), before, "the copy kept aside")


def case_history_100k(case):
    huge_history(case, 100_000)


def case_history_1m(case):
    huge_history(case, 1_000_000)


def case_history_10m(case):
    # 250 MB, as 10 million entries take: a sparse file says so without filling the disk.
    save = os.path.join(case.data, "save.dat")
    with open(save, "wb") as out:
        out.truncate(250_000_000)
    dumped = case.relaytool("save", "dump", save)
    expect_status(dumped, 1)
    expect_message(dumped, r"save\.dat is 250000000 bytes, more than the 1048576")


def case_history_over_entry_bound(case):
    story = case.cycle_story()
    save = long_history_save(case, 10_001)
    before = digest(save)
    dumped = case.relaytool("save", "dump", save)
    expect_status(dumped, 1)
    expect_message(dumped, r"History has 10001 entries, more than the 10000 a save may hold")
    played = case.relay("frames 2\n", "--story", story)
    expect_status(played, 0)
    expect_message(played, r"History has 10001 entries, more than the 10000")
    expect_same(os.path.join(case.data, "save.dat.unreadable"), before, "the copy kept aside")
    at_bound = case.write_save(cycle(10_000), "bound.dat")
    expect_status(case.relaytool("save", "dump", at_bound), 0)
    too_long = case.relaytool("save", "write", case.path("refused.dat"), stdin=json.dumps(cycle(10_001)).encode())
    expect_status(too_long, 1)
    expect_message(too_long, r"History has 10001 entries, more than the 10000 a save may hold")


def broken_terms(case, text, message):
    terms = case.path("terms.csv")
    with open(terms, "wb") as out:
        out.write(text)
    save = case.write_save({"History": [], "Language": "English"})
    before = digest(save)
    checked = case.relaytool("check", "--terms", terms, "--assets", case.args.assets)
    expect_status(checked, 1)
    expect_message(checked, r"terms\.csv:" + message)
    played = case.relay("frames 2\n", "--terms", terms)
    expect_status(played, 1)
    expect_message(played, r"terms\.csv:" + message)
    expect_same(save, before, "save.dat")


def case_terms_languages_and_blank_lines(case):
    header = b"Key," + b",".join(b"L%d" % i for i in range(10_000))
    broken_terms(case, header + b"\n" * 1_000_000, r"1: the header names 10000 languages, more than the 64")


def case_terms_100k_languages(case):
    header = b"Key," + b",".join(b"L%d" % i for i in range(100_000))
    broken_terms(case, header + b"\nQuest/a," + b"," * 99_999 + b"\n", r"1: the header names 100000 languages")


def case_terms_5mb_message(case):
    shipped = open(os.path.join(case.args.assets, "localization", "terms.csv"), "rb").read()
    long_text = b"word " * 1_000_000
    broken_terms(case, shipped.rstrip(b"\n") + b"\nQuest/huge," + long_text + b"," + long_text + b"\n",
                 r"\d+: the English text of \"Quest/huge\" is 5000000 bytes, more than the 16384")


def case_terms_bad_bytes(case):
    """Bytes that are not UTF-8 and a NUL: a warning with its line; every JSON written is valid."""
    shipped = open(os.path.join(case.args.assets, "localization", "terms.csv"), "rb").read()
    lines = shipped.split(b"\n")
    first = next(i for i, line in enumerate(lines) if line.startswith(b"Quest/id00001,"))
    lines[first] = b"Quest/id00001,bad \xff\xfe bytes,\xd0\x96 and a \x00 nul"
    terms = case.path("terms.csv")
    with open(terms, "wb") as out:
        out.write(b"\n".join(lines))
    line = first + 1
    checked = case.relaytool("check", "--terms", terms, "--assets", case.args.assets, "--json")
    expect_status(checked, 0)
    report = json.loads(checked.stdout.decode("utf-8"))
    warnings = [f for f in report["Findings"] if f["Code"] == "bad-text"]
    if [w["Line"] for w in warnings] != [line, line]:
        raise Failure(f"expected two bad-text warnings on line {line}: {warnings}")
    played = case.relay(f"frames 120\ndump {case.path('dump.json')}\n", "--terms", terms)
    expect_status(played, 0)
    expect_message(played, rf"terms\.csv:{line}: the English text of \"Quest/id00001\" has bytes that are not UTF-8")
    expect_message(played, rf"terms\.csv:{line}: the Russian text of \"Quest/id00001\" holds a NUL byte")
    json.loads(open(case.path("dump.json"), "rb").read().decode("utf-8"))  # strict: valid UTF-8 and JSON
    blocks = case.relaytool("blocks", "--terms", terms, "--assets", case.args.assets)
    expect_status(blocks, 0)
    json.loads(blocks.stdout.decode("utf-8"))
    # A language named with such bytes, chosen: the record and the state in the dump carry it
    # (the dump once ended the run with a JSON type error here).
    lines[0] = lines[0].replace(b"Russian", b"Ru\xffssian")
    with open(terms, "wb") as out:
        out.write(b"\n".join(lines))
    played = case.run([case.args.relay, "--headless", "--scenario", case.path("scenario.txt"), "--data-dir", case.data,
                       "--assets", case.args.assets, "--terms", terms, "--language", "Ru\udcffssian"])
    expect_status(played, 0)
    expect_message(played, r"terms\.csv:1: the name of language column 3 is not UTF-8 text")
    json.loads(open(case.path("dump.json"), "rb").read().decode("utf-8"))


def case_relaytool_not_regular_files(case):
    save = case.write_save(cycle(3), "good.dat")
    before = digest(save)
    fifo = case.path("save.fifo")
    os.mkfifo(fifo)
    zero = case.path("zero.dat")
    os.symlink("/dev/zero", zero)
    for target, kind in [(fifo, "a pipe"), (zero, "a device"), (case.data, "a folder")]:
        dumped = case.relaytool("save", "dump", target)
        expect_status(dumped, 1)
        expect_message(dumped, re.escape(target) + " is " + kind + ", not a file")
        checked = case.relaytool("check", "--terms", target, "--assets", case.args.assets)
        expect_status(checked, 2)
        expect_message(checked, re.escape(target) + " is " + kind + ", not a file")
    # Standard input that never ends: the record's JSON and the answers are bounded too.
    written = case.run([case.args.relaytool, "save", "write", case.path("from_zero.dat")], stdin_file="/dev/zero")
    expect_status(written, 1)
    expect_message(written, r"standard input is longer than 16777216 bytes")
    played = case.run([case.args.relaytool, "play", "--fast", "--assets", case.args.assets], stdin_file="/dev/zero")
    expect_status(played, 0)
    expect_message(played, r"a line of input longer than 4096 bytes; no more answers are read")
    expect_same(save, before, "the good save")


def case_missing_return_block(case):
    """BlockAfterReview names a block the script lacks: the repair keeps the file aside first."""
    save = case.write_save({"History": [BLOCK_A], "BlockAfterReview": MISSING, "Language": "English"})
    before = digest(save)
    played = case.relay("frames 2\n", "--story", case.cycle_story())
    expect_status(played, 0)
    expect_message(played, r"returns from the review to a block this script does not have.*kept as save\.dat\.unreadable")
    expect_same(os.path.join(case.data, "save.dat.unreadable"), before, "the copy kept aside")


def case_stale_temporary(case):
    save = case.write_save(cycle(3))
    with open(os.path.join(case.data, "save.dat.tmp"), "wb") as out:
        out.write(b"half a save")
    played = case.relay("frames 2\n", "--story", case.cycle_story())
    expect_status(played, 0)
    expect_message(played, r"removed .*save\.dat\.tmp, left by a run that ended while saving")
    if os.path.exists(os.path.join(case.data, "save.dat.tmp")):
        raise Failure("save.dat.tmp is still there")
    dumped = case.relaytool("save", "dump", save)
    expect_status(dumped, 0)
    if len(json.loads(dumped.stdout)["History"]) != 3:
        raise Failure("the save lost its history")


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--relay", required=True)
    parser.add_argument("--relaytool", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--sanitized", action="store_true")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix=f"relay-hostile-{args.case}-")
    try:
        CASES[args.case](Case(args, folder))
    except Failure as failure:
        print(f"{args.case}: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{args.case}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
