#!/usr/bin/env bash
# Makes the conversation's screenshots in docs/screenshots/ from the shipped story, headless:
# a running conversation, a choice, the answered choice and an ending with its comics button.
# Usage: scripts/conversation_screenshots.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
out=docs/screenshots
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The answers into the first ending that opens a comic (see relaytool paths --example).
comic=d4ef111f-64fe-49d7-b534-86a2a34cdf5f
answers=$("$build/relaytool" paths --example --assets "$build/assets" | awk -v e="ending $comic:" '$0 ~ "^" e { $1 = $2 = ""; print }')

{
    echo "seconds 62"                       # the opening comic, then the first messages
    echo "screenshot $out/conversation.png"
    echo "dt 5"; echo "frames 12"; echo "dt 0.016666667"; echo "seconds 1"
    echo "screenshot $out/choice.png"
    first=1
    for a in $answers; do
        echo "answer $a"
        if [ "$first" = 1 ]; then echo "seconds 1.2"; echo "screenshot $out/answered.png"; first=0; fi
        echo "dt 5"; echo "frames 30"; echo "dt 0.016666667"; echo "seconds 1"
        # the review conversation comes at the tenth answer: "not now"
        n=$(( ${n:-0} + 1 )); if [ "$n" = 10 ]; then echo "answer 2"; echo "dt 5"; echo "frames 8"; echo "dt 0.016666667"; echo "seconds 1"; fi
    done
    echo "screenshot $out/ending.png"
} > "$data/scenario.txt"
"$build/relay" --headless --scenario "$data/scenario.txt" --data-dir "$data" --assets "$build/assets" --language English
echo "screenshots in $out/"
