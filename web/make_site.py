#!/usr/bin/env python3
"""Writes the web build's site folder: the page's own files (web/site), the built files given on
the command line, and the service worker with the hash of every file it keeps."""
import argparse
import hashlib
import json
import shutil
from pathlib import Path


def file_hash(path: Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()[:16]


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--page", required=True, type=Path, help="the page's own files")
    parser.add_argument("built", nargs="+", type=Path, help="built files to put beside them")
    args = parser.parse_args()

    out: Path = args.out
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    worker_template = None
    for source in sorted(args.page.iterdir()):
        if source.name == "sw.js":
            worker_template = source.read_text()
        elif source.is_file():
            shutil.copyfile(source, out / source.name)
    for source in args.built:
        shutil.copyfile(source, out / source.name)
    if worker_template is None or "/*FILES*/{}" not in worker_template:
        raise SystemExit("make_site: web/site/sw.js lacks its /*FILES*/{} list")

    kept = {path.name: file_hash(path) for path in sorted(out.iterdir()) if path.is_file()}
    (out / "sw.js").write_text(worker_template.replace("/*FILES*/{}", json.dumps(kept, indent=2)))


if __name__ == "__main__":
    main()
