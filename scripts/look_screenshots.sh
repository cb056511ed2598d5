#!/usr/bin/env bash
# Makes the screenshots of every screen in both languages at the sizes the game must fit, from
# headless runs of the shipped story: the opening comic, the conversation, a choice, the settings
# panel (a switch turned off), the developer panel, the rating link's address where no browser
# opens, the language panel of a first run, an
# ending (and its keyboard focus on the choice before the last), the endings panel, the comic's
# second page, the title and the new-messages cue; and a playthrough's screens at the largest text
# size, at the first size. Files: OUT/SIZE-LANGUAGE-SCREEN.png, OUT/SIZE-LANGUAGE-larger-SCREEN.png.
# Usage: scripts/look_screenshots.sh [BUILD_DIR] [OUT_DIR] [SIZES]
#   defaults: build/release, docs/screenshots/look, "540x960 1280x720"
#   (the full check: SIZES="540x960 720x1280 1080x1920 1280x720")
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
out="${2:-docs/screenshots/look}"
sizes="${3:-540x960 1280x720}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The answers into the first ending that opens a comic (see relaytool paths --example).
comic=d4ef111f-64fe-49d7-b534-86a2a34cdf5f
answers=$("$build/relaytool" paths --example --assets "$build/assets" | awk -v e="ending $comic:" '$0 ~ "^" e { $1 = $2 = ""; print }')

caption_clicks() { for i in 1 2 3 4 5 6; do echo "click Canvas/Settings/Panel/Caption"; echo "frames 2"; done; }

play() { # size language [text size: large, larger]
    local shot="$out/$1-$2${3:+-$3}"
    {
        echo "seconds 12"; echo "screenshot $shot-comic.png"
        echo "seconds 50"; echo "screenshot $shot-conversation.png"
        echo "dt 5"; echo "frames 12"; echo "dt 0.016666667"; echo "seconds 1.5"
        echo "screenshot $shot-choice.png"
        echo "click OpenSettings"; echo "seconds 0.5"; echo "click SoundButton"; echo "seconds 0.5"
        echo "screenshot $shot-settings.png"
        caption_clicks; echo "seconds 0.5"; echo "screenshot $shot-developer.png"
        echo "click CloseCheats"; echo "frames 2"
        echo "click OpenSettings"; echo "seconds 0.5"; echo "click RateButton"; echo "seconds 0.5"; echo "screenshot $shot-rate.png"
        echo "click CloseSettings"; echo "frames 2"
        n=0
        for a in $answers; do
            echo "answer $a"
            echo "dt 5"; echo "frames 30"; echo "dt 0.016666667"; echo "seconds 1"
            n=$((n + 1)); if [ "$n" = 10 ]; then echo "answer 2"; echo "dt 5"; echo "frames 30"; echo "dt 0.016666667"; echo "seconds 1"; fi
        done
        echo "seconds 2"; echo "screenshot $shot-ending.png"
        echo "key up"; echo "seconds 1"; echo "key up"; echo "seconds 1"; echo "screenshot $shot-ending-focus.png"
        echo "click OpenSettings"; echo "seconds 0.5"; echo "click EndingsButton"; echo "seconds 0.5"
        echo "screenshot $shot-endings.png"
    } > "$work/play.txt"
    rm -rf "$work/data"
    if [ -n "${3:-}" ]; then mkdir -p "$work/data"; echo "$3" > "$work/data/text_size.txt"; fi
    "$build/relay" --headless --scenario "$work/play.txt" --data-dir "$work/data" --assets "$build/assets" \
        --language "$2" --size "$1"
}

# The opening comic turned to its second page by a tap (the page count and the close button),
# closed with Escape, the title in the player's language, then the cue that announces the messages that arrived under the settings panel.
comic_and_cue() { # size language
    local shot="$out/$1-$2"
    {
        echo "seconds 1"; echo "screenshot $shot-comic-hint.png"
        echo "tap 540 960"; echo "seconds 2.5"; echo "screenshot $shot-comic-page.png"
        echo "key escape"; echo "seconds 5.5"; echo "screenshot $shot-title.png"; echo "seconds 6.5"
        echo "click OpenSettings"; echo "seconds 8"; echo "click CloseSettings"; echo "seconds 0.6"
        echo "screenshot $shot-new-messages.png"
    } > "$work/cue.txt"
    rm -rf "$work/data"
    "$build/relay" --headless --scenario "$work/cue.txt" --data-dir "$work/data" --assets "$build/assets" \
        --language "$2" --size "$1"
}

first_run_language_panel() { # size
    printf 'seconds 4\nscreenshot %s\n' "$out/$1-language-panel.png" > "$work/panel.txt"
    rm -rf "$work/data"
    "$build/relay" --headless --scenario "$work/panel.txt" --data-dir "$work/data" --assets "$build/assets" \
        --language German --size "$1"
}

for size in $sizes; do
    for language in English Russian; do play "$size" "$language"; comic_and_cue "$size" "$language"; done
    first_run_language_panel "$size"
done
# Every screen at the largest text size, at the first size.
first="${sizes%% *}"
for language in English Russian; do play "$first" "$language" larger; done
echo "screenshots in $out/"
