#!/usr/bin/env bash
# Makes the game's three sounds with SoX: music.ogg, button.ogg and message.ogg.
# Needs Debian's sox and libsox-fmt-all (for Vorbis). Run from anywhere; writes next to itself.
# SoX runs in repeatable mode (-R), so noise and dither use fixed seeds and a second run gives
# the same files.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

RATE=44100
SOX=(sox -R -q)
WAV=(-r "$RATE" -e floating-point -b 32)   # intermediate files: no rounding or dither between steps

# Music timing. Eight chords of nine seconds make one loop; events may ring on past the loop's
# end into TAIL, which is folded back onto the head so the loop joins without a seam.
CHORD=9
BEAT=0.75
LOOP=$((CHORD * 8))
TAIL=15
TOTAL=$((LOOP + TAIL))

# Chords as semitones from A4 (sox's %n notation): Am Fmaj7 C Em Am F Dm E.
CHORDS=(
  "-12 -9 -5 0"
  "-16 -12 -9 -5"
  "-14 -9 -5 -2"
  "-17 -14 -10 -5"
  "-12 -9 -5 0"
  "-16 -12 -9 -4"
  "-16 -12 -7 -4"
  "-17 -13 -10 -5"
)
BASS=(-24 -28 -21 -29 -24 -28 -19 -29)

# The high motif: per chord, "beat:semitones from A4" pairs.
MOTIF=(
  "2:7 5:3 8:0"
  "2:8 5:7 8:3"
  "2:10 5:7 8:3"
  "2:10 5:7 9:2"
  "2:7 5:3 8:0"
  "2:12 5:8 8:3"
  "2:8 5:5 8:0"
  "2:11 5:7 8:2"
)

seconds() { awk "BEGIN { printf \"%.4f\", $* }"; }

# A pad effect that starts a sound START seconds in (none for zero: sox warns on empty pads).
delay() { if [[ $1 == 0 ]]; then echo "gain 0"; else echo "pad $1"; fi; }

# One pad chord: warm, slightly detuned triangles with a slow swell in and out.
pad_chord() {
  local out=$1 notes=$2 inputs=() n
  for n in $notes; do
    inputs+=(-v 0.1 "|sox -R -n -r $RATE -c 2 -p synth 12 triangle %$n triangle %$(seconds "$n + 0.07")")
  done
  "${SOX[@]}" -m "${inputs[@]}" "${WAV[@]}" -c 2 "$out" lowpass 1100 fade q 3.5 12 4.5
}

# A soft round bass note under each chord.
bass_note() {
  local out=$1 n=$2
  "${SOX[@]}" -n "${WAV[@]}" -c 2 "$out" synth 11 sine %"$n" sine %"$n" fade q 2.5 11 4
}

# A plucked note, panned a little to one side.
pluck_note() {
  local out=$1 n=$2 left=$3 right=$4
  "${SOX[@]}" -n -c 1 "${WAV[@]}" -c 2 "$out" synth 3.5 pluck %"$n" lowpass 2800 \
    fade t 0.005 3.5 1.5 remix 1v"$left" 1v"$right"
}

# Tonal layers (pads, bass, plucks) in one stream of LOOP + TAIL seconds, with reverb.
make_tonal() {
  local inputs=() i pair beat n k=0 start
  for i in "${!CHORDS[@]}"; do
    start=$((i * CHORD))
    pad_chord "$work/pad$i.wav" "${CHORDS[$i]}"
    bass_note "$work/bass$i.wav" "${BASS[$i]}"
    inputs+=(-v 0.4 "|sox $work/pad$i.wav -p $(delay "$start")")
    inputs+=(-v 0.14 "|sox $work/bass$i.wav -p $(delay "$start")")
    for pair in ${MOTIF[$i]}; do
      beat=${pair%%:*}
      n=${pair##*:}
      if ((k % 2)); then pluck_note "$work/pluck$k.wav" "$n" 0.45 0.75
      else pluck_note "$work/pluck$k.wav" "$n" 0.75 0.45; fi
      inputs+=(-v 0.09 "|sox $work/pluck$k.wav -p $(delay "$(seconds "$start + $beat * $BEAT")")")
      k=$((k + 1))
    done
  done
  # A silent bed sets the length: the loop plus room for the last notes and the reverb to ring out.
  inputs+=(-v 0 "|sox -n -r $RATE -c 2 -p trim 0 $TOTAL")
  "${SOX[@]}" -m "${inputs[@]}" "${WAV[@]}" -c 2 "$work/tonal_dry.wav"
  "${SOX[@]}" "$work/tonal_dry.wav" "${WAV[@]}" "$work/tonal.wav" \
    reverb 75 60 100 80 30 0
}

# Folds everything after LOOP back onto the start: the ringing of the last bars sounds under the
# first ones, exactly as it would when the loop plays again.
fold_tail() {
  local in=$1 out=$2
  "${SOX[@]}" "$in" "$work/head.wav" trim 0 "$LOOP"
  "${SOX[@]}" "$in" "$work/tail.wav" trim "$LOOP" "$TAIL" pad 0 $((LOOP - TAIL))
  "${SOX[@]}" -m -v 1 "$work/head.wav" -v 1 "$work/tail.wav" "${WAV[@]}" "$out"
}

# A low A drone with its fifth (three times 55 Hz). Every frequency makes a whole number of
# cycles per loop, so it wraps cleanly.
make_drone() {
  "${SOX[@]}" -m \
    -v 0.5 "|sox -n -r $RATE -c 2 -p synth $LOOP sine 55 sine 55" \
    -v 0.35 "|sox -n -r $RATE -c 2 -p synth $LOOP sine 110 sine 110" \
    -v 0.12 "|sox -n -r $RATE -c 2 -p synth $LOOP triangle 165 triangle 165" \
    "${WAV[@]}" -c 2 "$work/drone.wav" lowpass 400 tremolo "$(seconds "4 / $LOOP")" 30
}

# Wind: filtered brown noise with slow gusts (periods that divide the loop), cross-faded from its
# own tail into its head with equal-power fades.
make_wind() {
  "${SOX[@]}" -n "${WAV[@]}" -c 2 "$work/wind_long.wav" synth "$TOTAL" brownnoise brownnoise \
    highpass 120 lowpass 700 \
    tremolo "$(seconds "3 / $LOOP")" 60 tremolo "$(seconds "7 / $LOOP")" 40
  "${SOX[@]}" "$work/wind_long.wav" "$work/wind_in.wav" trim 0 "$TAIL" fade q "$TAIL"
  "${SOX[@]}" "$work/wind_long.wav" "$work/wind_out.wav" trim "$LOOP" "$TAIL" fade q 0 "$TAIL" "$TAIL"
  "${SOX[@]}" "$work/wind_long.wav" "$work/wind_body.wav" trim "$TAIL" $((LOOP - TAIL))
  "${SOX[@]}" -m -v 1 "$work/wind_in.wav" -v 1 "$work/wind_out.wav" "${WAV[@]}" "$work/wind_head.wav"
  "${SOX[@]}" "$work/wind_head.wav" "$work/wind_body.wav" "${WAV[@]}" "$work/wind.wav"
}

make_music() {
  make_tonal
  fold_tail "$work/tonal.wav" "$work/tonal_loop.wav"
  make_drone
  make_wind
  "${SOX[@]}" -m -v 1 "$work/tonal_loop.wav" -v 0.1 "$work/drone.wav" -v 0.2 "$work/wind.wav" \
    "${WAV[@]}" "$work/music.wav"
  "${SOX[@]}" "$work/music.wav" -C 4 "$here/music.ogg" gain -n -12
}

# Button: a short wooden tap, a falling sine with a breath of noise at its start.
make_button() {
  "${SOX[@]}" -m \
    -v 1.0 "|sox -n -r $RATE -c 1 -p synth 0.08 sine 900-420 fade t 0.002 0.08 0.075 fade t 0 0.08 0.08" \
    -v 0.3 "|sox -R -n -r $RATE -c 1 -p synth 0.015 pinknoise lowpass 3500 fade t 0 0.015 0.014" \
    "${WAV[@]}" -c 1 "$work/button.wav" lowpass 3000
  "${SOX[@]}" "$work/button.wav" -C 4 "$here/button.ogg" gain -n -6
}

# One bell-like note: a sine with a soft octave and a quicker, inharmonic upper partial.
bell_note() {
  local out=$1 n=$2 length=$3 f
  f=$(seconds "440 * 2 ^ ($n / 12)")
  "${SOX[@]}" -m \
    -v 1.0 "|sox -n -r $RATE -c 1 -p synth $length sine $f" \
    -v 0.25 "|sox -n -r $RATE -c 1 -p synth $length sine $(seconds "$f * 2")" \
    -v 0.1 "|sox -n -r $RATE -c 1 -p synth $length sine $(seconds "$f * 2.76") fade t 0 $length $length" \
    "${WAV[@]}" -c 1 "$out" fade t 0.01 "$length" "$length" fade t 0 "$length" "$length"
}

# Message: two soft bell notes, E6 then A5.
make_message() {
  bell_note "$work/bell1.wav" 19 0.3
  bell_note "$work/bell2.wav" 12 0.34
  "${SOX[@]}" -m -v 0.5 "$work/bell1.wav" -v 0.5 "|sox $work/bell2.wav -p pad 0.14" \
    "${WAV[@]}" -c 1 "$work/message.wav" reverb 30 50 30 0 0 -4 trim 0 0.48 fade t 0 0.48 0.06
  "${SOX[@]}" "$work/message.wav" -C 4 "$here/message.ogg" gain -n -6
}

make_music
make_button
make_message
