#!/usr/bin/env bash
# Preview benchmark. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_preview
# or directly:
#   bench/preview_bench.sh <build>/dist <build>/bench/preview_bench [seconds]
#
# The preview's fetches through the program's frameserver (preview_bench:
# the script opened in-process, frames asked for by number as RGB
# pictures, as the preview window asks for them), on a 720x576 MPEG-2
# program stream and a 1920x1080 H.264 MKV (`seconds` long, default 600):
# the time to show a frame after a seek anywhere, a step to the next frame,
# and the frames per second of playing. The peers, in the same run, are
# ffmpeg seeking to the same share of the clip and decoding one frame to
# RGB (`-ss t -i src -frames:v 1 -pix_fmt rgba -f null -`), and ffmpeg
# decoding the first frames to RGB with one thread. Goals: a seek within
# 0.5 s, a step within 0.1 s, playing at least at the clip's 25 frames a
# second.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
tool=${2:?usage: $0 <dist folder> <preview_bench> [seconds]}
seconds=${3:-600}
seeks=20
played=250

echo "Making the sources ($seconds s of 720x576 MPEG-2 and of 1920x1080 H.264) ..."
ff -f lavfi -i "testsrc2=size=720x576:rate=25:duration=$seconds" \
   -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k -g 12 -bf 2 -f vob "$work/sd.mpg"
ff -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=$seconds" \
   -c:v libx264 -preset ultrafast -crf 23 -g 250 "$work/hd.mkv"

# The preview's script of a container source.
for name in sd.mpg hd.mkv; do
  printf 'movie = directshowsource("%s",audio=false)\r\nlast = movie\r\nreturn last\r\n' "$work/$name" > "$work/$name.avs"
done

peer_seek() {  # mean seconds of ffmpeg seeking to $seeks places of the clip and decoding one frame
  local src=$1 total=0 start t
  for ((i = 1; i <= seeks; i++)); do
    local at=$(awk -v s="$seconds" -v i="$i" -v n="$seeks" 'BEGIN { printf "%.2f", s * ((i * 7919) % n) / n }')
    start=$(now)
    ff -ss "$at" -i "$src" -frames:v 1 -pix_fmt rgba -f null -
    t=$(elapsed "$start" "$(now)")
    total=$(awk -v a="$total" -v b="$t" 'BEGIN { print a + b }')
  done
  awk -v a="$total" -v n="$seeks" 'BEGIN { printf "%.4f", a / n }'
}

peer_fps() {  # frames per second of ffmpeg decoding $played frames to RGB with one thread
  local src=$1 start t
  start=$(now)
  ff -threads 1 -i "$src" -frames:v "$played" -pix_fmt rgba -f null -
  t=$(elapsed "$start" "$(now)")
  awk -v n="$played" -v t="$t" 'BEGIN { printf "%.2f", n / t }'
}

for name in sd.mpg hd.mkv; do
  echo "== $name"
  "$tool" "$dist" "$work/$name.avs" "$seeks" "$played" | tee "$work/ours.txt"
  read -r seek worst fps < <(sed -n 's/^RESULT seek_mean=\([^ ]*\) seek_worst=\([^ ]*\) play_fps=\(.*\)$/\1 \2 \3/p' "$work/ours.txt")
  pseek=$(peer_seek "$work/$name")
  pfps=$(peer_fps "$work/$name")
  ratio "$name: seek and show a frame, against ffmpeg -ss and one frame" "$seek" "$pseek" "1.0, and a seek within 0.5 s"
  awk -v l="$name" -v a="$fps" -v b="$pfps" 'BEGIN {
    printf "%s: playing, ours %.1f fps, ffmpeg (one thread, to RGB) %.1f fps, ratio %.3f (goal: >= 25 fps)\n", l, a, b, a / b }'
done
