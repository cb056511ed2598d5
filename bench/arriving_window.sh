#!/usr/bin/env bash
# A window while messages arrive: the game in a window under Xvfb on a record saved as the
# conversation's opening begins (the first run's language chosen and its comic played, headless),
# so the window opens on the short start-up chain and the opening's messages then arrive on the
# story clock: about ten in the 30 s measured (from 10 s in, when the first have come, to 40 s),
# each with its entrance, and from the sixth on with the follow scroll, as the feed outgrows the
# view. The CPU time of the relay process over those 30 s as a share of one core: with the music
# switched off (in the settings, before the record is saved), drawing only what changed (as
# shipped) and drawing each changed frame whole (RELAY_REDRAW_WHOLE_FRAME=1), beside a
# bare SDL program that clears and presents the whole window 60 times a second on the same
# software path and plays nothing (bench/bare_present_loop.cpp); and as shipped with the music
# heard.
# Usage: bench/arriving_window.sh BUILD_DIR [RESULTS]   (needs xvfb-run; RESULTS gets the figures
# as name=value lines, for bench/summary.py)
set -euo pipefail
build=${1:-build/bench}
results=${2:-/dev/null}
relay="$build/relay"
bare="$build/bench/bare_present_loop"
assets="$build/assets"
from=${ARRIVING_FROM:-10}
seconds=${ARRIVING_SECONDS:-30}
command -v xvfb-run >/dev/null || { echo "arriving window: xvfb-run not installed, skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
# The first run up to the conversation's first frame: the language, the opening comic, the
# titles (the record is saved there, with no message shown yet).
printf 'seconds 1\nclick EnglishLanguage\nseconds 39\n' > "$work/first.txt"
"$relay" --headless --scenario "$work/first.txt" --data-dir "$work/heard" --language German --assets "$assets" 2>/dev/null
printf 'click OpenSettings\nclick MusicButton\nclick CloseSettings\n' >> "$work/first.txt"
"$relay" --headless --scenario "$work/first.txt" --data-dir "$work/quiet" --language German --assets "$assets" 2>/dev/null

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpuShare() { # ticks before, ticks after: the share of one core over $seconds
    awk -v t=$(($2 - $1)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN {printf "%.1f", t * 100 / hz / s}'
}
measure() { # PROGRAM ARGS...: the share of one core of PROGRAM from $from s in, over $seconds s
    xvfb-run -a -s "-screen 0 1080x1920x24" "$@" 2>/dev/null &
    local runner=$! pid=""
    for _ in $(seq 50); do pid=$(pgrep -n -P "$runner" -f "$1" || true); [ -n "$pid" ] && break; sleep 0.1; done
    sleep "$from"
    local a; a=$(ticks "$pid")
    sleep "$seconds"
    local b; b=$(ticks "$pid")
    kill -TERM "$pid"
    wait "$runner" || true
    cpuShare "$a" "$b"
}
window() { # the window on a fresh copy of the record in $1
    rm -rf "$work/run"
    cp -r "$work/$1" "$work/run"
    measure "$relay" --data-dir "$work/run" --assets "$assets"
}
parts=$(window quiet)
whole=$(RELAY_REDRAW_WHOLE_FRAME=1 window quiet)
heard=$(window heard)
from=2
bareShare=$(measure "$bare")
printf '%-48s %12s\n' "window while messages arrive, ${seconds} s" "CPU % core"
printf '%-48s %12s\n' "music off, each changed frame drawn whole" "$whole"
printf '%-48s %12s\n' "music off, drawing only what changed" "$parts"
printf '%-48s %12s\n' "a bare full-window present at 60 Hz" "$bareShare"
printf '%-48s %12s\n' "bound" "<= 3 x the bare present"
printf '%-48s %12s\n' "music heard, drawing only what changed" "$heard"
printf 'arrivingCpu=%s\narrivingCpuWholeFrames=%s\narrivingCpuMusicHeard=%s\narrivingCpuBarePresent=%s\n' \
    "$parts" "$whole" "$heard" "$bareShare" > "$results"
