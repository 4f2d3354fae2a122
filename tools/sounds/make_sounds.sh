#!/usr/bin/env bash
# Synthesizes the demo game's sounds and the sound test fixtures with sox and oggenc
# (Debian packages sox and vorbis-tools). Run from anywhere; writes into the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Repeatable output: sox seeds its noise and dither (-R); the Ogg stream serial is fixed.
sox() { command sox -R "$@"; }
ogg() { # wav in, ogg out, quality
  oggenc -Q -s 1 -q "$3" -o "$2" "$1"
}

mkdir -p "$root/data/sounds" "$root/data/music" "$root/data/voice" "$root/tests/Platform/fixtures/sound"

# A short click: a 2 kHz blip with a fast decay, kept as a WAV sample.
sox -n -r 22050 -c 1 -b 16 "$root/data/sounds/click.wav" synth 0.06 sine 2000 fade q 0 0.06 0.055 vol 0.6

# A picked item's blip, rising, and a found object's chime: two notes a fifth apart.
sox -n -r 22050 -c 1 -b 16 "$root/data/sounds/pick.wav" synth 0.12 sine 600-1200 fade q 0 0.12 0.08 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$work/found1.wav" synth 0.12 sine 1320 fade q 0 0.12 0.1 vol 0.4
sox -n -r 22050 -c 1 -b 16 "$work/found2.wav" synth 0.3 sine 1980 fade q 0 0.3 0.25 vol 0.4
sox "$work/found1.wav" "$work/found2.wav" "$root/data/sounds/found.wav"

# A refused action's answer: two short low notes falling, a dull buzz that does not sound like a find.
sox -n -r 22050 -c 1 -b 16 "$work/wrong1.wav" synth 0.09 square 220 vol 0.3 lowpass 1200 fade q 0 0.09 0.03
sox -n -r 22050 -c 1 -b 16 "$work/wrong2.wav" synth 0.16 square 165 vol 0.3 lowpass 1200 fade q 0 0.16 0.1
sox "$work/wrong1.wav" "$work/wrong2.wav" "$root/data/sounds/wrong.wav"

# The arcade's: a swap's whoosh, a bubble's pop, a ball chain's burst (noise), a tile's click and
# the win jingle (three rising notes and a held fourth).
sox -n -r 22050 -c 1 -b 16 "$root/data/sounds/swap.wav" synth 0.15 sine 400-900 fade q 0.01 0.15 0.08 vol 0.4
sox -n -r 22050 -c 1 -b 16 "$root/data/sounds/pop.wav" synth 0.05 sine 1400-500 fade q 0 0.05 0.04 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$root/data/sounds/burst.wav" synth 0.2 whitenoise vol 0.5 lowpass 2500 fade q 0 0.2 0.18
sox -n -r 22050 -c 1 -b 16 "$root/data/sounds/tile_click.wav" synth 0.03 square 1200 fade q 0 0.03 0.025 vol 0.3
jingle=()
for n in 0 4 7 12; do
  length=0.12
  [[ $n == 12 ]] && length=0.5
  sox -n -r 22050 -c 1 -b 16 "$work/jingle$n.wav" synth $length pluck "%$n" fade q 0.005 $length 0.1 vol 0.6
  jingle+=("$work/jingle$n.wav")
done
sox "${jingle[@]}" "$root/data/sounds/win.wav"

# A looping ambience: filtered brown noise with a slow swell, stereo. The ends fade a little
# into each other's level so the loop point does not click.
sox -n -r 22050 -c 2 -b 16 "$work/ambience.wav" synth 6 brownnoise brownnoise \
  lowpass 900 tremolo 0.5 30 vol 0.5
ogg "$work/ambience.wav" "$root/data/sounds/ambience.ogg" 0

# A voice line: a few gliding vowel-like tones standing in for speech.
sox -n -r 22050 -c 1 -b 16 "$work/voice.wav" \
  synth 1.6 sawtooth 140-190 sawtooth 280-260 sine 700-900 \
  lowpass 1800 tremolo 5 60 fade t 0.05 1.6 0.2 vol 0.25
ogg "$work/voice.wav" "$root/data/voice/intro.ogg" 0
# The desk's line when its drawer opens: the same voice, a little higher and shorter.
sox -n -r 22050 -c 1 -b 16 "$work/drawer.wav" \
  synth 1.2 sawtooth 170-150 sawtooth 300-340 sine 800-700 \
  lowpass 1800 tremolo 6 60 fade t 0.05 1.2 0.2 vol 0.25
ogg "$work/drawer.wav" "$root/data/voice/drawer_open.ogg" 0

# A music track: a slow four-chord progression played twice, plucked strings, stereo.
# Notes are semitones from A4.
chords=("-21 -17 -14 -9" "-24 -17 -12 -9" "-28 -12 -9 -4" "-26 -19 -14 -10")
bars=()
for i in "${!chords[@]}"; do
  notes=()
  for n in ${chords[$i]}; do
    sox -n -r 22050 -c 1 -b 16 "$work/note$i$n.wav" synth 2.5 pluck "%$n" fade q 0.01 2.5 0.6
    notes+=("$work/note$i$n.wav")
  done
  sox -m "${notes[@]}" "$work/bar$i.wav" vol 0.9
  bars+=("$work/bar$i.wav")
done
sox "${bars[@]}" "${bars[@]}" "$work/music.wav" remix 1 1v0.7 reverb 30
ogg "$work/music.wav" "$root/data/music/theme.ogg" 0

# The garden's track: a soft drone of two fifths with a slow swell, stereo.
sox -n -r 22050 -c 2 -b 16 "$work/garden.wav" synth 8 sine 220 sine 330 tremolo 0.25 40 \
  fade t 0.5 8 0.5 vol 0.3
ogg "$work/garden.wav" "$root/data/music/garden.ogg" 0

# The ending's track: a bright rising arpeggio over a held chord, stereo.
arp=()
for n in 3 7 10 15 19 22 27; do
  sox -n -r 22050 -c 1 -b 16 "$work/arp$n.wav" synth 0.4 pluck "%$n" fade q 0.01 0.4 0.2
  arp+=("$work/arp$n.wav")
done
sox "${arp[@]}" "${arp[@]}" "$work/arp.wav"
sox -n -r 22050 -c 1 -b 16 "$work/held.wav" synth 5.6 sine "%-9" sine "%-5" sine "%-2" fade t 0.5 5.6 1 vol 0.3
sox -m "$work/arp.wav" "$work/held.wav" "$work/ending.wav" vol 0.9
sox "$work/ending.wav" "$work/ending_st.wav" remix 1 1v0.8 reverb 40
ogg "$work/ending_st.wav" "$root/data/music/ending.ogg" 0

# Test fixtures: half-second tones at half amplitude, mono and stereo (left 440 Hz, right 660 Hz).
fixtures="$root/tests/Platform/fixtures/sound"
sox -n -r 44100 -c 1 -b 16 "$work/tone.wav" synth 0.5 sine 440 vol 0.5
ogg "$work/tone.wav" "$fixtures/tone.ogg" 2
sox -n -r 44100 -c 2 -b 16 "$work/tone_stereo.wav" synth 0.5 sine 440 sine 660 vol 0.5
ogg "$work/tone_stereo.wav" "$fixtures/tone_stereo.ogg" 2

# Three knocks of rising pitch, the numbered variants of "knock:3": the demo game's and the
# script fixtures'.
scriptsounds="$root/tests/Script/fixtures/data/sounds"
mkdir -p "$scriptsounds"
for i in 1 2 3; do
  sox -n -r 11025 -c 1 -b 16 "$scriptsounds/knock0$i.wav" synth 0.05 sine $((300 + 100 * i)) fade q 0 0.05 0.04 vol 0.5
  cp "$scriptsounds/knock0$i.wav" "$root/data/sounds/knock0$i.wav"
done

du -b "$root"/data/sounds/* "$root"/data/music/* "$root"/data/voice/* "$fixtures"/*
