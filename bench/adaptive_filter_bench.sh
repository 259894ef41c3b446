#!/usr/bin/env bash
# Adaptive filtering against one filter for the whole movie. Prints its
# figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_adaptive_filter
# or directly:
#   bench/adaptive_filter_bench.sh <build>/dist [<job writer> [seconds [size MB [grain]]]]
#
# A moving test pattern whose first half is clean and whose second half
# carries grain (FFmpeg's noise=alls=<grain>:allf=t; 640x360, 25 fps, 20 s,
# 3 MB and heavy grain of 60 unless told) is made
# into a movie by the program's default job at one target size, at the
# source's width, in five ways:
#   QMtrim                           each scene through the level of its motion
#   the zone optimiser               each zone through the level of its grain
#   the adaptive QMLF filter         each frame through the level of its motion
#   the strongest level everywhere   the level script's C7 as the job's filter
#   no filter                        the filter "NONE"
# Each movie is compared with the clean pattern (the same frames without
# the grain) by FFmpeg's SSIM, for the whole movie and for each half.
# The aim: the adaptive movies at least as good as the better of the other two.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
bench_job_writer "${2:-}"
seconds=${3:-20}
size_mb=${4:-3}
grain=${5:-60}

rate=25
frames=$((seconds * rate - 1))
half=$((frames / 2))
pattern="testsrc2=size=640x360:rate=$rate"
echo "Making the source ($seconds s of 640x360, grain of $grain from frame $half) ..."
ff -f lavfi -i "$pattern" -f lavfi -i "sine=frequency=440:sample_rate=48000" -frames:v "$frames" \
   -t "$(awk -v f="$frames" -v r="$rate" 'BEGIN { print f / r }')" \
   -vf "noise=alls=$grain:allf=t:enable='gte(n,$half)'" -pix_fmt yuv420p -c:v ffv1 -c:a ac3 -ac 2 "$work/grain.mkv"
ff -f lavfi -i "$pattern" -frames:v "$frames" -pix_fmt yuv420p -c:v ffv1 "$work/clean.mkv"

strongest=$(tr -d '\r' < "$dist/exe/Script/Light_All_Around_Denoise.lvl" | grep '^C7 = ' | cut -c6-)

# ssim <movie> <first frame> <frames>: the mean SSIM (Y) of that stretch against the clean pattern.
ssim() {
  ffmpeg -nostdin -hide_banner -i "$1" -i "$work/clean.mkv" -lavfi \
    "[0:v]trim=start_frame=$2:end_frame=$(($2 + $3)),setpts=PTS-STARTPTS[a];[1:v]trim=start_frame=$2:end_frame=$(($2 + $3)),setpts=PTS-STARTPTS[b];[a][b]ssim" \
    -f null - 2>&1 | grep -o 'Y:[0-9.]*' | tail -n 1 | cut -d: -f2
}

# movie <name> <choices...>: the job's movie of those choices, as $work/<name>.mkv.
movie() {
  local name=$1 out="$work/out-$1"
  shift
  mkdir -p "$out"
  "$job_writer" "$dist" "$work/grain.mkv" "$out" "$size_mb" "$work/$name.ini" "Width=Original" "$@" \
    > "$work/$name-writer.txt" 2>&1 || { cat "$work/$name-writer.txt" >&2; exit 1; }
  local start
  start=$(now)
  # A movie that the movie check finds outside the size window is compared
  # all the same, and marked.
  notes[$name]=""
  run_job "$work/$name.ini" > "$work/$name-console.txt" 2>&1 || notes[$name]=" (job failed: $(tr -d '\r' < "$out/grain.log" | grep -o 'FAILED: .*' | head -n 1 | cut -c9-60)...)"
  times[$name]=$(elapsed "$start" "$(now)")
  [[ -f "$out/grain.mkv" ]] || { tr -d '\r' < "$out/grain.log" | grep 'FAILED' >&2; exit 1; }
  mv "$out/grain.mkv" "$work/$name.mkv"
}

declare -A times notes
rows=(
  "QMtrim|Filter=NONE|Enable QMtrim=1"
  "zone optimiser|Filter=NONE|Enable HGAVS=1"
  "adaptive QMLF|Filter=QMLF_Adaptive_LVL"
  "strongest level|Filter=$strongest"
  "no filter|Filter=NONE"
)
printf '\n%-18s %9s %9s %9s %9s %8s\n' "movie ($size_mb MB)" "size" "SSIM" "clean" "grainy" "time"
for row in "${rows[@]}"; do
  IFS='|' read -r -a fields <<< "$row"
  label=${fields[0]}
  name=$(echo "$label" | tr ' +' '__')
  movie "$name" "${fields[@]:1}" > "$work/$name-run.txt" 2>&1
  printf '%-18s %9d %9s %9s %9s %7ss%s\n' "$label" "$(stat -c %s "$work/$name.mkv")" \
    "$(ssim "$work/$name.mkv" 0 "$frames")" "$(ssim "$work/$name.mkv" 0 "$half")" \
    "$(ssim "$work/$name.mkv" "$half" "$((frames - half))")" "${times[$name]}" "${notes[$name]}"
done
echo "(SSIM of the luma against the clean pattern: the whole movie, its clean half, its grainy half)"
