#!/usr/bin/env bash
# Makes the demo clips under data/movies and the video test fixtures from ffmpeg's synthetic
# sources. Run from anywhere: ./tools/movies/make_movies.sh [repo root]
#
# Alpha clips ("_a" in the name) store each picture twice as wide as shown: the colours on the
# left, the alpha as grey on the right (white opaque, black transparent).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
command -v ffmpeg >/dev/null || { echo "make_movies: needs the ffmpeg command (apt-get install ffmpeg)" >&2; exit 1; }

# bitexact: no random stream serials or ids and no version strings, so runs give the same bytes.
ff() {
  local out=${*: -1}
  ffmpeg -hide_banner -loglevel error -y "${@:1:$#-1}" -threads 1 -fflags +bitexact -flags +bitexact "$out"
}
theora=(-c:v libtheora -q:v 8 -pix_fmt yuv420p)
h264=(-c:v libx264 -preset veryslow -crf 12 -pix_fmt yuv420p -g 10 -bf 0 -movflags +faststart)

# Four colours of five frames each at 10 frames a second: red, green, blue, white. A dot
# that moves along the bottom edge keeps the encoders from storing repeated frames as empty
# packets (the Ogg muxer drops those at the end of a clip).
colours="color=c=red:s=64x48:r=10:d=0.5[c0];color=c=lime:s=64x48:r=10:d=0.5[c1];\
color=c=blue:s=64x48:r=10:d=0.5[c2];color=c=white:s=64x48:r=10:d=0.5[c3];\
[c0][c1][c2][c3]concat=n=4[cc];color=c=black:s=2x2:r=10:d=2[dot];\
[cc][dot]overlay=x=2*n:y=46:eval=frame"
# The alpha mask: opaque top half, transparent bottom half.
mask="color=c=white:s=64x24:r=10:d=2,pad=64:48:0:0:black"

fixtures=$root/tests/Platform/fixtures/video
mkdir -p "$fixtures"
ff -f lavfi -i "$colours[out0]" "${theora[@]}" "$fixtures/colours.ogv"
ff -f lavfi -i "$colours[out0]" "${h264[@]}" "$fixtures/colours.mp4"
# Matroska gives no frame count, only the duration.
ff -f lavfi -i "$colours[out0]" -c:v libvpx -b:v 200k -pix_fmt yuv420p "$fixtures/colours.webm"
ff -f lavfi -i "$colours[c];$mask[m];[c][m]hstack[out0]" "${theora[@]}" "$fixtures/colours_a.ogv"
# AV1 in both containers (Debian's FFmpeg decodes it with libdav1d).
for ext in mp4 webm; do
  ff -f lavfi -i "$colours[out0]" -c:v libaom-av1 -cpu-used 8 -crf 20 -g 10 -pix_fmt yuv420p "$fixtures/colours_av1.$ext"
done
# Clips the player refuses: another container, another codec.
red="color=c=red:s=16x16:r=10:d=0.2"
ff -f lavfi -i "$red" -c:v mpeg4 -pix_fmt yuvj420p -strict -1 "$fixtures/red_mpeg4.avi"
ff -f lavfi -i "$red" -c:v mjpeg -pix_fmt yuvj420p -strict -1 "$fixtures/red_mjpeg.mp4"
ff -f lavfi -i "$colours[c];$mask[m];[c][m]hstack[out0]" "${h264[@]}" "$fixtures/colours_a.mp4"

movies=$root/data/movies
mkdir -p "$movies"
# The intro: the dark lighthouse at dusk under two lines of story; its lamp lights at the end.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
line() { echo "drawtext=fontfile=$font:text='$1':fontsize=20:fontcolor=0xf0e8d0:x=(w-tw)/2:y=$2:alpha='min(1,max(0,t-$3))'"; }
ff -f lavfi -i "gradients=s=640x360:r=25:d=6:c0=0x0b1430:c1=0x3a2450:x0=320:y0=0:x1=320:y1=300:n=2:seed=1,\
drawbox=x=0:y=290:w=640:h=70:color=0x0a1822:t=fill,drawbox=x=470:y=150:w=34:h=140:color=0xd8d0c0:t=fill,\
drawbox=x=470:y=190:w=34:h=14:color=0xa03030:t=fill,drawbox=x=470:y=240:w=34:h=14:color=0xa03030:t=fill,\
drawbox=x=462:y=134:w=50:h=18:color=0x303848:t=fill,drawbox=x=478:y=138:w=18:h=12:color=0xf0d890:t=fill:enable='gt(t,4)',\
$(line 'The lighthouse on the cape has been dark for years.' 60 0.3),\
$(line 'Tonight you go to light it again.' 94 2.2),vignette" -c:v libtheora -q:v 5 -pix_fmt yuv420p "$movies/intro.ogv"
# A soft white glow that pulses, on a transparent ground.
ff -f lavfi -i "color=c=orange:s=128x128:r=25:d=3[c];\
color=c=black:s=128x128:r=25:d=3,geq=lum='clip(255*(1-hypot(X-64,Y-64)/(40+20*sin(2*PI*T))),0,255)':cb=128:cr=128[m];\
[c][m]hstack[out0]" -c:v libtheora -q:v 5 -pix_fmt yuv420p "$movies/glow_a.ogv"
ls -l "$fixtures" "$movies"
