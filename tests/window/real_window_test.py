#!/usr/bin/env python3
"""The real relay window on its own Xvfb display, played as a person would.

Starts Xvfb, opens `relay` on it with a fresh data folder, watches the opening comic, taps the
feed with the mouse and presses Space to hurry the messages until the first choice is on screen,
closes the window there and opens it again (the choice must come back with its answer buttons on
screen, as a player who left it finds it), answers it with the key 1, scrolls with Home and the mouse wheel, and closes the window. Along the way it reads the window's pixels
back (xwd) and checks that the frame shows the conversation, not a blank or black window, that
the answer buttons are there before the key and the player's answer bubble after it, and that
the save written on closing has moved on to the answer's block.

Exit status 77 (skipped) when Xvfb, xdotool or xwd is missing or the display cannot start.
Usage: real_window_test.py RELAY RELAYTOOL ASSETS [OUTPUT_DIR]
"""
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
WIDTH, HEIGHT = 540, 960

# Colours of the conversation's art (assets/art/feed): the answer buttons' outline and the
# player's own bubble. A frame of the conversation has plenty of both in the choice's place.
ANSWER_OUTLINE = (0x6F, 0x9B, 0xD1)
OWN_BUBBLE = (0x3E, 0x6E, 0x9E)


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


def fail(why, frame=None, output=None, name="failed"):
    if frame and output:
        path = os.path.join(output, f"real_window_{name}.ppm")
        frame.save_ppm(path)
        why += f" (the last frame is in {path})"
    print(f"FAILED: {why}")
    sys.exit(1)


class Frame:
    """The window's pixels as (r, g, b) rows, read from xwd's dump format."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def from_xwd(data):
        header = struct.unpack(">25I", data[:100])
        header_size, version = header[0], header[1]
        if version != 7:
            raise ValueError(f"xwd version {version}, expected 7")
        width, height = header[4], header[5]
        byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
        masks = header[14:17]
        ncolors = header[19]
        if bits_per_pixel != 32:
            raise ValueError(f"{bits_per_pixel} bits a pixel; the test reads 32")
        offset = header_size + ncolors * 12
        order = "<" if byte_order == 0 else ">"
        shifts = [(m & -m).bit_length() - 1 for m in masks]
        pixels = []
        for y in range(height):
            row_start = offset + y * bytes_per_line
            values = struct.unpack_from(f"{order}{width}I", data, row_start)
            pixels.append([tuple((v & m) >> s for m, s in zip(masks, shifts)) for v in values])
        return Frame(width, height, pixels)

    def count_near(self, colour, tolerance=24, region=None):
        x0, y0, x1, y1 = region or (0, 0, self.width, self.height)
        n = 0
        for y in range(y0, min(y1, self.height), 2):
            row = self.pixels[y]
            for x in range(x0, min(x1, self.width), 2):
                p = row[x]
                if all(abs(p[i] - colour[i]) <= tolerance for i in range(3)):
                    n += 1
        return n

    def difference(self, other):
        """The share of sampled pixels that differ clearly between two frames of one size."""
        changed = total = 0
        for y in range(0, self.height, 4):
            for x in range(0, self.width, 4):
                a, b = self.pixels[y][x], other.pixels[y][x]
                total += 1
                if sum(abs(a[i] - b[i]) for i in range(3)) > 30:
                    changed += 1
        return changed / total

    def distinct_colours(self):
        return len({p for row in self.pixels[::4] for p in row[::4]})

    def mean_brightness(self):
        total = sum(sum(p) for row in self.pixels[::4] for p in row[::4])
        return total / (3 * len(self.pixels[::4]) * len(self.pixels[0][::4]))

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(f"P6 {self.width} {self.height} 255\n".encode())
            for row in self.pixels:
                f.write(bytes(c for p in row for c in p))


class Display:
    """An Xvfb server of the test's own, on a display number nobody else on the machine uses."""

    def __init__(self):
        self.process = None
        self.name = None

    def start(self):
        numbers = random.sample(range(200, 1000), 5)
        for number in numbers:
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            if self.try_start(number):
                return
        skip("Xvfb did not start on any of the displays tried")

    def try_start(self, number):
        try:
            self.process = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError as e:
            skip(f"Xvfb cannot start: {e}")
        self.name = f":{number}"
        deadline = time.time() + 15
        while time.time() < deadline:
            if self.process.poll() is not None:
                return False
            # The server answers once a client can ask it where the pointer is.
            probe = subprocess.run(["xdotool", "getmouselocation"], env=dict(os.environ, DISPLAY=self.name),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
            if probe.returncode == 0:
                return True
            time.sleep(0.2)
        self.stop()
        return False

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Player:
    """Input through the X server, as a mouse and a keyboard give it, and the window's pixels."""

    def __init__(self, display, window):
        self.env = dict(os.environ, DISPLAY=display)
        self.window = window

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=20,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tap(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def wheel_down(self, x, y, notches):
        self.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "--repeat", str(notches),
                     "--delay", "20", "5")

    def key(self, name):
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("key", "--window", self.window, name)

    def frame(self):
        data = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env, check=True, timeout=20,
                              stdout=subprocess.PIPE).stdout
        return Frame.from_xwd(data)


def find_window(display, relay):
    env = dict(os.environ, DISPLAY=display)
    deadline = time.time() + 30
    while time.time() < deadline:
        if relay.poll() is not None:
            return None
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Relay$"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20)
        ids = found.stdout.decode().split()
        if ids:
            return ids[0]
        time.sleep(0.2)
    return None


def choice_region():
    # The choice sits at the bottom of the feed: the lower third of the window.
    return (0, HEIGHT * 2 // 3, WIDTH, HEIGHT)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    relay_path, relaytool_path, assets = sys.argv[1:4]
    output = sys.argv[4] if len(sys.argv) > 4 else tempfile.gettempdir()
    for tool in ("Xvfb", "xdotool", "xwd"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (scripts/setup.sh installs it)")

    display = Display()
    display.start()
    data = tempfile.mkdtemp(prefix="relay-window-")
    relay = None
    try:
        env = dict(os.environ, DISPLAY=display.name, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")

        def open_relay():
            return subprocess.Popen([relay_path, "--assets", assets, "--data-dir", data, "--language", "English",
                                     "--size", f"{WIDTH}x{HEIGHT}", "--renderer", "software"], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

        def close_relay(process):
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                fail("relay did not close within 30 s of being asked to")

        relay = open_relay()
        window = find_window(display.name, relay)
        if not window:
            log = relay.stdout.read().decode(errors="replace") if relay.poll() is not None else ""
            fail(f"no Relay window appeared on {display.name}: {log}")
        player = Player(display.name, window)

        # The opening comic plays by itself; then the title, then the first messages.
        first = player.frame()
        if (first.width, first.height) != (WIDTH, HEIGHT):
            fail(f"the window is {first.width} x {first.height}, asked for {WIDTH} x {HEIGHT}", first, output)

        deadline = time.time() + 120
        frame = first
        while time.time() < deadline:
            if relay.poll() is not None:
                fail(f"relay ended (status {relay.returncode}) before the choice", frame, output)
            frame = player.frame()
            if frame.count_near(ANSWER_OUTLINE, region=choice_region()) > 200:
                break
            # A tap on the feed, then Space: both hurry the next message once the feed shows.
            player.tap(WIDTH // 2, HEIGHT // 3)
            player.key("space")
            time.sleep(0.3)
        else:
            fail("the first choice did not appear within two minutes of play", frame, output, "no_choice")

        time.sleep(1.5)  # let the choice's entrance end: it takes no answer before
        left = player.frame()

        # The player leaves at the choice and comes back: the same choice, its buttons on screen.
        close_relay(relay)
        relay = open_relay()
        window = find_window(display.name, relay)
        if not window:
            fail("no Relay window appeared when it was opened again")
        player = Player(display.name, window)
        deadline = time.time() + 40
        back = player.frame()
        while time.time() < deadline and back.count_near(ANSWER_OUTLINE, region=choice_region()) < 200:
            time.sleep(0.5)
            back = player.frame()
        time.sleep(1.5)  # the splash's last fade
        back = player.frame()
        print(f"answer outline when left {left.count_near(ANSWER_OUTLINE, region=choice_region())}, "
              f"when back {back.count_near(ANSWER_OUTLINE, region=choice_region())}, "
              f"frames differ in {100 * back.difference(left):.1f}% of samples")
        if back.count_near(ANSWER_OUTLINE, region=choice_region()) < 200:
            fail("the choice came back without its answer buttons", back, output, "restored_choice")
        if back.difference(left) > 0.02:
            fail("the window opened again shows another screen than the one left", back, output, "restored_screen")

        before = player.frame()
        if before.distinct_colours() < 20 or before.mean_brightness() < 8:
            fail("the frame is blank or black", before, output, "blank")
        outline_before = before.count_near(ANSWER_OUTLINE, region=choice_region())
        own_before = before.count_near(OWN_BUBBLE)

        player.key("1")
        time.sleep(2.5)
        after = player.frame()
        outline_after = after.count_near(ANSWER_OUTLINE, region=choice_region())
        own_after = after.count_near(OWN_BUBBLE)
        print(f"answer outline {outline_before} -> {outline_after}, own bubble {own_before} -> {own_after}")
        if not (own_after > own_before + 300 and outline_after < outline_before // 2):
            fail("the key 1 did not answer the choice on screen", after, output, "no_answer")

        # Home glides to the first message, and the wheel brings the feed back down.
        player.key("Home")
        time.sleep(1.5)
        top = player.frame()
        if top.difference(after) < 0.05:
            fail("Home did not scroll the feed", top, output, "no_scroll")
        player.wheel_down(WIDTH // 2, HEIGHT // 2, notches=40)
        time.sleep(1.5)
        if player.frame().difference(top) < 0.05:
            fail("the mouse wheel did not scroll the feed", top, output, "no_wheel")

        # Full screen (F11) on and off again: the window's own size is kept, never the size of
        # the display that full screen took (without a window manager SDL reports it late).
        player.key("F11")
        time.sleep(1.0)
        player.key("F11")
        time.sleep(1.0)

        # Closing the window saves; the record has moved on to the answer's block.
        close_relay(relay)
        dump = subprocess.run([relaytool_path, "save", "dump", os.path.join(data, "save.dat")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if dump.returncode != 0:
            fail(f"no readable save after closing: {dump.stderr.decode(errors='replace')}")
        history = json.loads(dump.stdout)["History"]
        if len(history) != 2:
            fail(f"the save's history has {len(history)} blocks, expected 2 after one answer")
        with open(os.path.join(data, "window.json")) as f:
            kept = json.load(f)
        if (kept.get("width"), kept.get("height")) != (WIDTH, HEIGHT):
            fail(f"window.json keeps {kept}, expected the window's size")
        if kept.get("fullscreen"):
            fail(f"window.json keeps {kept}, expected full screen off again")
        print("passed: the window showed the conversation and the key 1 moved the story on")
        return 0
    finally:
        if relay and relay.poll() is None:
            relay.kill()
        display.stop()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
