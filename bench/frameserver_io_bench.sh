#!/usr/bin/env bash
# Frameserver input/output benchmark. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_frameserver_io
# or directly:
#   bench/frameserver_io_bench.sh <build>/dist [frames]
#
# 1. x264 speed through a script: Debian's x264 encodes a generated 720p
#    H.264 source through exe/encoder/x264.exe and a script with Crop and
#    Spline36Resize (read through libavisynth.so), and the same source through
#    its own lavf input with the same crop and resize (--vf crop/resize), with
#    the same encoder settings, in the same run. Both times and their ratio
#    are printed (goal: the script path at most 10 % slower).
# 2. The renderer's peak memory playing a 1080p script (goal: under 400 MB),
#    measured with /usr/bin/time -v.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
frames=${2:-600}

echo "Making the sources ($frames frames of 720p, 300 of 1080p) ..."
ff -f lavfi -i "testsrc2=size=1280x720:rate=25" -frames:v "$frames" -pix_fmt yuv420p \
   -c:v libx264 -preset veryfast -crf 18 -g 250 "$work/src720.mp4"
ff -f lavfi -i "testsrc2=size=1920x1080:rate=25" -frames:v 300 -pix_fmt yuv420p \
   -c:v libx264 -preset veryfast -crf 18 -g 250 "$work/src1080.mp4"

# Crop 16 left and right, 8 top and bottom, then 960x540.
printf 'movie = FFVideoSource("%s",seekmode=0)\r\nlast=movie.Crop(16,8,-16,-8)\r\nSpline36Resize(960,540)\r\n' \
  "$work/src720.mp4" > "$work/movie.avs"
printf 'movie = FFVideoSource("%s",seekmode=0)\r\nlast=movie.Crop(16,8,-16,-8)\r\nSpline36Resize(1280,720)\r\n' \
  "$work/src1080.mp4" > "$work/big.avs"

options=(--quiet --no-progress --bitrate 2000 --preset veryfast --threads auto --output /dev/null)

# The index is made once beforehand, so neither run pays for indexing.
"$dist/bin/avsrender" -f null "$work/movie.avs"

script_best= lavf_best=
for round in 1 2 3; do
  start=$(now)
  "$dist/exe/encoder/x264.exe" "${options[@]}" "$work/movie.avs" 2> "$work/x264.log" || { cat "$work/x264.log"; exit 1; }
  t=$(elapsed "$start" "$(now)")
  echo "round $round: script path ${t}s"
  script_best=$(smaller "$script_best" "$t")

  start=$(now)
  /usr/bin/x264 "${options[@]}" --demuxer lavf --vf crop:16,8,16,8/resize:960,540,,,,spline \
    "$work/src720.mp4" 2> "$work/x264.log" || { cat "$work/x264.log"; exit 1; }
  t=$(elapsed "$start" "$(now)")
  echo "round $round: lavf path   ${t}s"
  lavf_best=$(smaller "$lavf_best" "$t")
done
awk -v s="$script_best" -v l="$lavf_best" -v n="$frames" 'BEGIN {
  printf "x264 720p -> 960x540, %d frames (best of 3): script %.2fs (%.1f fps), lavf %.2fs (%.1f fps), ratio %.3f (goal <= 1.10)\n",
         n, s, n / s, l, n / l, s / l }'

"$dist/bin/avsrender" -f null "$work/big.avs"   # index first
/usr/bin/time -v "$dist/bin/avsrender" -f y4m -o /dev/null "$work/big.avs" 2> "$work/time.txt"
kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
awk -v kb="$kb" 'BEGIN { printf "avsrender 1080p -> 720p Y4M, 300 frames: peak memory %.1f MB (goal < 400 MB)\n", kb / 1024 }'
