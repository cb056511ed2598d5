#!/usr/bin/env python3
"""A window.json asking for 16384 x 16384 on a 1280 x 1024 Xvfb display.

The window opens no larger than the display (it once opened at the size asked, a 1.17 GB
window), relay says on stderr that it cut the size, naming window.json, and the size kept at the
end of the run is the one the window had.

Exit status 77 (skipped) when Xvfb, xdotool or xwd is missing or the display cannot start.
Usage: huge_window_test.py RELAY ASSETS
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_window_test import Display, Player, fail, find_window, skip  # noqa: E402

DISPLAY_WIDTH, DISPLAY_HEIGHT = 1280, 1024


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    relay_path, assets = sys.argv[1:3]
    for tool in ("Xvfb", "xdotool", "xwd"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (scripts/setup.sh installs it)")
    display = Display()
    display.start()
    data = tempfile.mkdtemp(prefix="relay-huge-window-")
    relay = None
    try:
        with open(os.path.join(data, "window.json"), "w") as out:
            json.dump({"width": 16384, "height": 16384, "maximized": False, "fullscreen": False}, out)
        env = dict(os.environ, DISPLAY=display.name, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        relay = subprocess.Popen([relay_path, "--assets", assets, "--data-dir", data, "--language", "English",
                                  "--renderer", "software"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        window = find_window(display.name, relay)
        if not window:
            fail(f"no Relay window appeared on {display.name}")
        frame = Player(display.name, window).frame()
        if frame.width > DISPLAY_WIDTH or frame.height > DISPLAY_HEIGHT:
            fail(f"the window is {frame.width} x {frame.height}, larger than the display")
        relay.send_signal(signal.SIGTERM)
        try:
            output = relay.communicate(timeout=30)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            fail("relay did not close within 30 s of being asked to")
        if "window.json: a window of 16384 x 16384 is larger than the display" not in output:
            fail(f"no word of the size cut naming window.json in:\n{output}")
        with open(os.path.join(data, "window.json")) as f:
            kept = json.load(f)
        if kept["width"] > DISPLAY_WIDTH or kept["height"] > DISPLAY_HEIGHT:
            fail(f"window.json keeps {kept}, larger than the display")
        print(f"passed: the window opened at {frame.width} x {frame.height}")
        return 0
    finally:
        if relay and relay.poll() is None:
            relay.kill()
        display.stop()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
