#!/usr/bin/env python3
"""The installed game, away from its build folder.

Usage: installed_tree_test.py STEP WORK [ARGS]

  install WORK CMAKE BUILD ASSETS    cmake --install into WORK/staged, then moves the tree to
                                     WORK/prefix (the programs must find their files from their
                                     own place) and compares its files with expected_files.txt
  headless WORK                      the installed relay plays a scenario headless
  relaytool WORK                     the installed relaytool checks the installed story
  menu WORK                          the menu entry, the AppStream metadata and the icons
  man WORK                           both man pages render and name every --help option
  package DIR CPACK BUILD ASSETS     the Debian package, made in DIR, holds the same files under /usr

Each program runs with a bare environment (no RELAY_ASSETS, no build paths) from an empty
folder. Exit status 0 when every check holds, 1 (with what failed) otherwise.
"""
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
from pathlib import Path

APP_ID = "org.relaystory.relay"
HERE = Path(__file__).resolve().parent
ICON_SIZES = [48, 64, 128, 256, 512]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(command, cwd, env=None, stdin=None):
    return subprocess.run([str(c) for c in command], cwd=cwd, env=env, input=stdin, capture_output=True,
                          text=True, timeout=240)


def bare_environment(home, **extra):
    env = {"PATH": "/usr/bin:/bin", "HOME": str(home), "LANG": "C.UTF-8"}
    env.update({k: str(v) for k, v in extra.items()})
    return env


def empty_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path


def expected_files(assets):
    names = [line.strip() for line in (HERE / "expected_files.txt").read_text().splitlines()]
    names = {n for n in names if n and not n.startswith("#")}
    names |= {"share/relay/" + p.relative_to(assets).as_posix() for p in Path(assets).rglob("*") if p.is_file()}
    return names


def compare_files(what, actual, expected):
    missing, unexpected = sorted(expected - actual), sorted(actual - expected)
    check(not missing, f"{what} lacks: {missing}")
    check(not unexpected, f"{what} has files nobody asked for: {unexpected}")


def tree_state(root):
    return {p.relative_to(root).as_posix(): (p.stat().st_size, p.stat().st_mtime_ns)
            for p in Path(root).rglob("*")}


def step_install(work, cmake, build, assets):
    work = empty_folder(Path(work))
    result = run([cmake, "--install", build, "--prefix", work / "staged"], cwd=work)
    if not check(result.returncode == 0, f"cmake --install failed:\n{result.stdout}{result.stderr}"):
        return
    (work / "staged").rename(work / "prefix")
    prefix = work / "prefix"
    installed = {p.relative_to(prefix).as_posix() for p in prefix.rglob("*") if p.is_file()}
    compare_files("the installed tree", installed, expected_files(assets))
    for program in ("relay", "relaytool"):
        check(os.access(prefix / "bin" / program, os.X_OK), f"bin/{program} is not executable")


def play(work, name, scenario, env, *options):
    cwd = empty_folder(work / "runs" / name)
    (cwd / "play.txt").write_text(scenario)
    result = run([work / "prefix" / "bin" / "relay", "--headless", "--scenario", "play.txt", *options], cwd=cwd, env=env)
    state = None
    if (cwd / "state.json").exists():
        state = json.loads((cwd / "state.json").read_text())
    return result, state


def step_headless(work):
    work = Path(work)
    prefix = work / "prefix"
    before = tree_state(prefix)

    # A first run with only HOME set: the data folder is ~/.local/share/relay.
    home = empty_folder(work / "home")
    result, state = play(work, "first", "seconds 40\nfocus lost\ndump state.json\n", bare_environment(home),
                         "--language", "English")
    check(result.returncode == 0, f"the installed relay failed (status {result.returncode}):\n{result.stderr}")
    check(state is not None and state["Game"]["GameAction"] == "MainAction",
          "the installed relay did not get into the conversation")
    save = home / ".local" / "share" / "relay" / "save.dat"
    check(save.is_file(), f"no save at {save}")
    check(tree_state(prefix) == before, "the run wrote into the installed tree")

    # A save where earlier builds kept it moves into $XDG_DATA_HOME/relay and plays on.
    data_home = empty_folder(work / "xdg-data")
    older = data_home / "relaystory" / "relay"
    older.mkdir(parents=True)
    if save.is_file():
        shutil.copy(save, older / "save.dat")
    result, resumed = play(work, "resumed", "frames 1\ndump state.json\n",
                           bare_environment(empty_folder(work / "home2"), XDG_DATA_HOME=data_home))
    check(result.returncode == 0, f"the run on the older save failed:\n{result.stderr}")
    check((data_home / "relay" / "save.dat").is_file(), "the older save did not move to $XDG_DATA_HOME/relay")
    check(not (data_home / "relaystory").exists(), "the emptied older folder was left behind")
    check("the save moved from" in result.stderr, f"the move was not reported: {result.stderr!r}")
    if state and resumed:
        for key in ("History", "CurrentIndex", "Language"):
            check(resumed["Player"][key] == state["Player"][key],
                  f"the moved save lost {key}: {state['Player'][key]} then {resumed['Player'][key]}")

    # --assets still wins over the installed assets.
    result, _ = play(work, "assets", "frames 1\n", bare_environment(home), "--assets", work / "no-such-assets")
    check(result.returncode == 1 and "no-such-assets" in result.stderr,
          f"--assets did not win over the installed folder: {result.returncode} {result.stderr!r}")


def step_relaytool(work):
    work = Path(work)
    cwd = empty_folder(work / "runs" / "relaytool")
    result = run([work / "prefix" / "bin" / "relaytool", "check", "--json"], cwd=cwd, env=bare_environment(cwd))
    if not check(result.returncode == 0, f"relaytool check failed ({result.returncode}):\n{result.stdout}{result.stderr}"):
        return
    report = json.loads(result.stdout)
    story = Path(report["Story"])
    check(story == work / "prefix" / "share" / "relay" / "resources" / "data.xml",
          f"relaytool read {story}, not the installed story")
    check(report["Errors"] == 0, f"the installed story has errors: {report['Findings']}")


def png_size(path):
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    entry = {}
    for line in path.read_text().splitlines():
        if "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key] = value
    return entry


def step_menu(work):
    share = Path(work) / "prefix" / "share"
    desktop = share / "applications" / f"{APP_ID}.desktop"
    metainfo = share / "metainfo" / f"{APP_ID}.metainfo.xml"
    for command in (["desktop-file-validate", desktop], ["appstreamcli", "validate", "--no-net", metainfo]):
        result = run(command, cwd=share)
        check(result.returncode == 0, f"{command[0]} failed:\n{result.stdout}{result.stderr}")
    entry = desktop_entry(desktop)
    check(entry.get("Exec", "").split()[0:1] == ["relay"], f"Exec is not the installed relay: {entry.get('Exec')}")
    check((share.parent / "bin" / "relay").is_file(), "the program of Exec is not installed")
    icon = entry.get("Icon", "")
    check(icon == APP_ID, f"Icon is {icon!r}, not the app id")
    for size in ICON_SIZES:
        png = share / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{icon}.png"
        check(png.is_file() and png_size(png) == (size, size), f"{png} is not a {size}x{size} PNG")
    svg = share / "icons" / "hicolor" / "scalable" / "apps" / f"{icon}.svg"
    check(svg.is_file() and "<svg" in svg.read_text(), f"{svg} is not an SVG")
    xml = metainfo.read_text()
    check(f"<launchable type=\"desktop-id\">{desktop.name}</launchable>" in xml, "the metadata does not launch the entry")
    for lang_tag in ("<name xml:lang=\"ru\">", "<summary xml:lang=\"ru\">", "<p xml:lang=\"ru\">"):
        check(lang_tag in xml, f"the metadata has no Russian {lang_tag}")


def help_options(program):
    result = run([program, "--help"], cwd=program.parent)
    return sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", result.stdout)))


def step_man(work):
    prefix = Path(work) / "prefix"
    for program, page in (("relay", "man6/relay.6.gz"), ("relaytool", "man1/relaytool.1.gz")):
        path = prefix / "share" / "man" / page
        if not check(path.is_file(), f"{path} is missing"):
            continue
        env = bare_environment(prefix, MANWIDTH="100")
        result = run(["man", "--warnings", "-l", path], cwd=prefix, env=env)
        check(result.returncode == 0 and not result.stderr.strip(),
              f"man -l {page} ({result.returncode}): {result.stderr}")
        text = result.stdout
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION"):
            check(re.search(rf"^{section}$", text, re.M), f"{page} has no {section} section")
        options = help_options(prefix / "bin" / program)
        check(options, f"{program} --help names no options")
        for option in options:
            check(option in text, f"{page} lacks {option}, which {program} --help names")
        check(gzip.decompress(path.read_bytes()).startswith(b".\\\""), f"{page} is not a compressed man page")


def step_package(work, cpack, build, assets):
    work = empty_folder(Path(work))
    result = run([cpack, "--config", Path(build) / "CPackConfig.cmake", "-B", work], cwd=work)
    debs = sorted(work.glob("relay_*.deb"))
    if not check(result.returncode == 0 and len(debs) == 1, f"cpack made {debs}:\n{result.stdout}{result.stderr}"):
        return
    listing = run(["dpkg-deb", "-c", debs[0]], cwd=work).stdout.splitlines()
    files = {line.split()[-1] for line in listing if not line.startswith("d")}
    check(all(f.startswith("./usr/") for f in files), f"files outside /usr: {[f for f in files if not f.startswith('./usr/')]}")
    compare_files("the package", {f.removeprefix("./usr/") for f in files}, expected_files(assets))
    fields = {name: run(["dpkg-deb", "-f", debs[0], name], cwd=work).stdout.strip()
              for name in ("Package", "Section", "Depends")}
    check(fields["Package"] == "relay", f"the package is called {fields['Package']!r}")
    check(fields["Section"] == "games", f"the package's section is {fields['Section']!r}")
    for library in ("libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-mixer-2.0-0", "libharfbuzz0b", "libxml2"):
        check(library in fields["Depends"], f"Depends lacks {library} (shlibdeps): {fields['Depends']}")


STEPS = {"install": step_install, "headless": step_headless, "relaytool": step_relaytool,
         "menu": step_menu, "man": step_man, "package": step_package}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in STEPS:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    STEPS[sys.argv[1]](*sys.argv[2:])
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    sys.exit(1 if failures else 0)
