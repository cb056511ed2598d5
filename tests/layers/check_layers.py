#!/usr/bin/env python3
"""Checks every #include between the engine's folders (and the game's) against the table of
layers each folder may use. A folder may always include itself and outside libraries."""
import pathlib
import re
import sys

# What each engine folder may include, besides itself. io is the bottom: file reads and writes.
ENGINE = {
    "io": set(),
    "core": {"io"},
    "xml": {"io"},
    "serialization": {"io"},
    "analytics": {"io"},
    "localization": {"core", "io"},
    "text": {"core", "io"},
    "audio": {"core", "io"},
    # ui and render meet in pictures: an Image asks the picture cache, the renderer draws the canvas.
    "ui": {"core", "io", "text", "render"},
    "render": {"core", "io", "text", "ui"},
    "scene": {"core", "io", "ui", "audio", "text", "render", "localization"},
    "platform": {"core", "io", "ui", "render", "text", "audio", "localization", "scene"},
}

# The story model serves the game and the tools: it knows no other part of the game.
GAME = {
    "story": {"settings"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"(engine|game)/([a-z_]+)/', re.M)


def check(root: pathlib.Path, area: str, table: dict) -> list:
    faults = []
    for folder in sorted((root / area).iterdir()):
        if not folder.is_dir():
            continue
        name = folder.name
        if name not in table:
            if area == "engine":
                faults.append(f"engine/{name}: a folder the layer table does not list")
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            text = source.read_text(encoding="utf-8")
            for match in INCLUDE.finditer(text):
                top, target = match.group(1), match.group(2)
                line = text.count("\n", 0, match.start()) + 1
                where = f"{source.relative_to(root)}:{line}"
                if area == "engine" and top == "game":
                    faults.append(f"{where}: the engine includes the game")
                elif top == area and target != name and target not in table[name]:
                    faults.append(f"{where}: {area}/{name} may not include {area}/{target}")
    return faults


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    faults = check(root, "engine", ENGINE) + check(root, "game", GAME)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
