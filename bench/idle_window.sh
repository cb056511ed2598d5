#!/usr/bin/env bash
# The idle window: the game in a window under Xvfb, the first run already behind the player and
# the conversation on screen waiting for an answer, nothing touched. The CPU time of the relay
# process over 10 s, once the start-up chain and the feed's entrance have played and nothing
# moves any more (12 s; the entrance draws until about 10 s in), as a share of one core, beside
# the same window drawing every frame (RELAY_DRAW_EVERY_FRAME=1, the old behaviour), and the
# peak memory (VmHWM) of each; the window with the music switched off beside a bare SDL program
# that waits for events 20 times a second (bench/bare_sdl_loop.cpp), the floor. Then the
# peak memory of the window through a first run: language chosen with the key 1, the opening
# comic, into the conversation (45 s), against the 120 MB goal.
# Usage: bench/idle_window.sh BUILD_DIR [RESULTS]   (needs xvfb-run; RESULTS gets the figures
# as name=value lines, for bench/summary.py)
set -euo pipefail
build=${1:-build/bench}
results=${2:-/dev/null}
relay="$build/relay"
bare="$build/bench/bare_sdl_loop"
assets="$build/assets"
command -v xvfb-run >/dev/null || { echo "idle window: xvfb-run not installed, skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
# The windows go to the script's own Xvfb, whatever driver the caller's environment names.
unset SDL_VIDEODRIVER
# The first run (language, opening comic, the conversation up to a choice) played headless, so
# the window opens on a conversation that waits for the player.
printf 'seconds 1\nclick EnglishLanguage\nseconds 600\n' > "$work/first.txt"
"$relay" --headless --scenario "$work/first.txt" --data-dir "$work/data" --language German --assets "$assets" 2>/dev/null
# The same record with the music switched off in the settings, for the figure beside the bare loop.
cp -r "$work/data" "$work/quiet"
printf 'click OpenSettings\nseconds 1\nclick MusicButton\nclick CloseSettings\nseconds 1\n' > "$work/quiet.txt"
"$relay" --headless --scenario "$work/quiet.txt" --data-dir "$work/quiet" --assets "$assets" 2>/dev/null

# The CPU time of every thread of the process in nanoseconds (the scheduler's own count: clock
# ticks would give 0.1 % steps over 10 s, too coarse for a window that rests).
cpuNanoseconds() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%.0f", t}'; }
cpuShare() { # nanoseconds before, after: prints the share of one core over IDLE_SECONDS
    awk -v t=$(($2 - $1)) -v s="${IDLE_SECONDS:-10}" 'BEGIN {printf "%.2f", t / 1e9 * 100 / s}'
}
bareLoop() { # the bare 20 Hz SDL loop's share of one core
    xvfb-run -a -s "-screen 0 1080x1920x24" "$bare" &
    local runner=$! pid=""
    for _ in $(seq 50); do pid=$(pgrep -n -P "$runner" -f "$bare" || true); [ -n "$pid" ] && break; sleep 0.1; done
    sleep 2
    local a; a=$(cpuNanoseconds "$pid")
    sleep "${IDLE_SECONDS:-10}"
    local b; b=$(cpuNanoseconds "$pid")
    kill -TERM "$pid"
    wait "$runner" || true
    cpuShare "$a" "$b"
}
measure() { # prints "cpu-share peak-kB" of the window on the record in $1 (default: data)
    cp -r "$work/${1:-data}" "$work/run"
    xvfb-run -a -s "-screen 0 1080x1920x24" "$relay" --data-dir "$work/run" --assets "$assets" 2>/dev/null &
    local runner=$!
    local pid=""
    for _ in $(seq 50); do pid=$(pgrep -n -P "$runner" -f "$relay" || true); [ -n "$pid" ] && break; sleep 0.1; done
    [ -z "$pid" ] && pid=$(pgrep -n -f "$relay --data-dir $work/run")
    sleep 12
    local a; a=$(cpuNanoseconds "$pid")
    sleep "${IDLE_SECONDS:-10}"
    local b; b=$(cpuNanoseconds "$pid")
    local peak; peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill -TERM "$pid"  # SDL turns it into a quit (background jobs ignore SIGINT)
    wait "$runner" || true
    rm -rf "$work/run"
    echo "$(cpuShare "$a" "$b") $peak"
}
firstRun() { # the window from a fresh data folder; prints its peak memory in kB
    mkdir -p "$work/fresh"
    xvfb-run -a -s "-screen 0 1080x1920x24" bash -c '
        "$1" --data-dir "$2" --language German --assets "$3" 2>/dev/null &
        pid=$!
        sleep 3
        # By name and with a bound: a search by process id waits forever where the window manager
        # is missing (no _NET_WM_PID).
        for _ in $(seq 50); do
            window=$(xdotool search --onlyvisible --name "^Relay$" 2>/dev/null | head -1)
            [ -n "$window" ] && break
            sleep 0.2
        done
        [ -n "$window" ] && xdotool key --window "$window" 1
        sleep 45
        awk "/VmHWM/ {print \$2}" "/proc/$pid/status"
        kill -TERM "$pid"; wait "$pid" || true' _ "$relay" "$work/fresh" "$assets"
}
read -r shipped shippedPeak < <(measure)
read -r every everyPeak < <(RELAY_DRAW_EVERY_FRAME=1 measure)
read -r quiet _ < <(measure quiet)
bare=$(bareLoop)
printf '%-34s %12s %12s\n' "idle window, 10 s" "CPU % core" "peak MiB"
printf '%-34s %12s %12s\n' "draws every frame (baseline)" "$every" "$((everyPeak / 1024))"
printf '%-34s %12s %12s\n' "draws only what changed" "$shipped" "$((shippedPeak / 1024))"
printf '%-34s %12s\n' "bound" "<= 5"
printf '%-34s %12s\n' "music switched off" "$quiet"
printf '%-34s %12s\n' "a bare 20 Hz SDL loop" "$bare"
printf 'idleCpu=%s\nidleCpuBaseline=%s\nidlePeakMiB=%s\nidlePeakMiBBaseline=%s\nidleCpuMusicOff=%s\nidleCpuBareLoop=%s\n' \
    "$shipped" "$every" "$((shippedPeak / 1024))" "$((everyPeak / 1024))" "$quiet" "$bare" > "$results"
if command -v xdotool >/dev/null; then
    firstPeak=$(firstRun)
    printf '%-34s %12s %12s\n' "window, first run, peak" "" "$((firstPeak / 1024))"
    printf '%-34s %12s %12s\n' "goal" "" "<= 120"
    printf 'firstRunPeakMiB=%s\n' "$((firstPeak / 1024))" >> "$results"
fi
