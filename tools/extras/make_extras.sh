#!/usr/bin/env bash
# Makes the demo game's collector's-edition extras at the game root, the files the scripts copy
# into the player's documents: a wallpaper (ffmpeg's synthetic sources) and a soundtrack track
# (sox and oggenc). Run from anywhere: ./tools/extras/make_extras.sh [repo root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
for tool in ffmpeg sox oggenc; do
  command -v "$tool" >/dev/null || { echo "make_extras: needs the $tool command" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$root/CE/wallpapers" "$root/CE/soundtrack"

# A dusk sky: a vertical gradient from deep blue to amber with a pale square low on the left.
ffmpeg -hide_banner -loglevel error -y -f lavfi \
  -i "gradients=s=1024x768:c0=0x1b2a4a:c1=0xd89a4e:x0=512:y0=0:x1=512:y1=767:nb_colors=2,format=yuv420p" \
  -vf "drawbox=x=180:y=470:w=120:h=120:color=0xf4e6c0@0.8:t=fill" \
  -frames:v 1 -q:v 5 "$root/CE/wallpapers/demo_wallpaper01_1024x768.jpg"

# A short track: a rising arpeggio of plucked notes over a soft fifth, stereo.
notes=()
for n in -21 -17 -14 -9 -5 -2; do
  sox -n -r 22050 -c 1 -b 16 "$work/n$n.wav" synth 0.5 pluck "%$n" fade q 0.01 0.5 0.3
  notes+=("$work/n$n.wav")
done
sox "${notes[@]}" "$work/melody.wav"
sox -n -r 22050 -c 1 -b 16 "$work/drone.wav" synth 3 sine 110 sine 165 fade t 0.3 3 0.5 vol 0.2
sox -m "$work/melody.wav" "$work/drone.wav" "$work/track.wav" remix 1 1v0.8 reverb 25
oggenc -Q -q 0 -o "$root/CE/soundtrack/track01.ogg" "$work/track.wav"

du -b "$root"/CE/wallpapers/* "$root"/CE/soundtrack/*
