#!/usr/bin/env bash
# Makes the conversation's screenshots in docs/screenshots/ from the shipped story, headless:
# a running conversation, a choice, the answered choice, an ending with its comics button, and
# what a restart brings back: a choice still waiting, and an ending with its choices offered again.
# Usage: scripts/conversation_screenshots.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
out=docs/screenshots
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run() { "$build/relay" --headless --scenario "$1" --data-dir "$2" --assets "$build/assets" --language English; }

# A first run: the opening comic, the first messages, the first choice and its answer.
mkdir -p "$data/first"
cat > "$data/first.txt" <<SCENARIO
seconds 62
screenshot $out/conversation.png
dt 5
frames 12
dt 0.016666667
seconds 1
screenshot $out/choice.png
answer 1
seconds 1.2
screenshot $out/answered.png
SCENARIO
run "$data/first.txt" "$data/first"

# A record that stands in the first block whose ending opens a comic, played to that ending.
mkdir -p "$data/ending"
printf '{"History": ["d4ef111f-64fe-49d7-b534-86a2a34cdf5f"], "Language": "English"}' |
    "$build/relaytool" save write "$data/ending/save.dat"
cat > "$data/ending.txt" <<SCENARIO
seconds 8
dt 5
frames 60
dt 0.016666667
seconds 1
screenshot $out/ending.png
SCENARIO
run "$data/ending.txt" "$data/ending"

# Leaving and coming back: the app closed at a waiting choice, and at an ending, then started again.
main=$("$build/relaytool" blocks --assets "$build/assets" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["Guid"])')
mkdir -p "$data/back"
printf '{"History": ["%s"], "Language": "English"}' "$main" | "$build/relaytool" save write "$data/back/save.dat"
{
    echo "dt 5"
    echo "frames 60"
    echo "restart"
    echo "dt 0.016666667"
    echo "seconds 12"
    echo "screenshot $out/restored-choice.png"
    echo "dt 5"
    for answer in 1 1 1 1 1 1 1 1 2; do
        echo "answer $answer"
        echo "frames 60"
    done
    echo "dt 0.016666667"
    echo "seconds 2"
    echo "wheel 63"
    echo "seconds 2"
    echo "restart"
    echo "seconds 12"
    echo "screenshot $out/restored-ending.png"
} > "$data/back.txt"
run "$data/back.txt" "$data/back"
echo "screenshots in $out/"
