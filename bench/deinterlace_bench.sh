#!/usr/bin/env bash
# The deinterlacers and the inverse telecine against FFmpeg's filters of the
# same kind. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_deinterlace
# or directly:
#   bench/deinterlace_bench.sh <build>/dist [seconds]
#
# Two 720x576 sources of a moving test pattern, both coded as interlaced
# H.264 and decoded by both sides: a 25 fps interlaced clip whose fields come
# from 50 moments, and 23.976 fps film telecined 3:2 to 29.97 fps. Each of
# our lines is played by avsrender -f null, each peer by ffmpeg -f null:
#   TDeint(order=1)                        against yadif
#   TDeint with EEDI2 as edeint            against bwdif
#   EEDI2 of the first field alone         against bwdif
#   tfm().tdecimate()                      against fieldmatch,decimate
# On one thread each (the frameserver's and the decoder's), as the least
# processor time of three runs: steadier than wall time on a busy machine.
# Printed: frames a second of the filter alone (the time beyond decoding the
# source), and ours against the peer's (goal: at least 0.5).
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
seconds=${2:-20}
rounds=3

echo "Making the sources ($seconds s of 720x576) ..."
ff -f lavfi -i "testsrc2=size=720x576:rate=50:duration=$seconds" \
   -vf "tinterlace=mode=interleave_top,setfield=tff" -pix_fmt yuv420p \
   -c:v libx264 -preset veryfast -crf 16 -flags +ildct+ilme "$work/interlaced.mkv"
ff -f lavfi -i "testsrc2=size=720x576:rate=24000/1001:duration=$seconds" \
   -vf "telecine=first_field=top:pattern=23,setfield=tff" -pix_fmt yuv420p \
   -c:v libx264 -preset veryfast -crf 16 -flags +ildct+ilme "$work/telecined.mkv"
interlaced_frames=$((seconds * 25))
telecined_frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
                   -of default=nw=1:nk=1 "$work/telecined.mkv")

export TOLVANA_FRAME_THREADS=1
# script <name> <source> <lines...>: the source line, the lines and "movie".
script() {
  local name=$1 source=$2
  shift 2
  { printf 'movie = FFVideoSource("%s",threads=1).AssumeTFF()\r\n' "$work/$source.mkv"
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf 'movie\r\n'; } > "$work/$name.avs"
}
render() { "$dist/bin/avsrender" -f null "$work/$1.avs"; }
peer() { ff -threads 1 -filter_threads 1 -i "$work/$1.mkv" -vf "$2" -an -f null -; }

eedi2="edeintted = movie.SeparateFields().SelectEven().EEDI2(field=-1)"
# Each row: name, source, our lines (separated by ";;"), the peer's filter.
rows=(
  "TDeint|interlaced|movie = TDeint(movie,order=1)|yadif=mode=0:parity=tff"
  "TDeint+EEDI2|interlaced|$eedi2;;movie = TDeint(movie,order=1,edeint=edeintted)|bwdif=mode=0:parity=tff"
  "EEDI2|interlaced|movie = movie.SeparateFields().SelectEven().EEDI2(field=-1)|bwdif=mode=0:parity=tff"
  "tfm+tdecimate|telecined|movie = tfm(movie).tdecimate()|fieldmatch=order=tff,decimate"
)

declare -A ours_source peer_source
for source in interlaced telecined; do
  script "decode_$source" "$source"
  render "decode_$source" > /dev/null 2>&1  # the index is made once beforehand
  ours_source[$source]=$(best_cpu_of $rounds render "decode_$source")
  peer_source[$source]=$(best_cpu_of $rounds peer "$source" null)
  printf 'decoding %s alone: ours %.2fs, ffmpeg %.2fs\n' "$source" "${ours_source[$source]}" "${peer_source[$source]}"
done

echo "Each filter on one thread, frames a second of the filter alone (best of $rounds):"
for row in "${rows[@]}"; do
  IFS='|' read -r name source lines filter <<< "$row"
  IFS=$'\n' read -r -d '' -a split < <(printf '%s\0' "${lines//;;/$'\n'}") || true
  script "$name" "$source" "${split[@]}"
  ours_t=$(best_cpu_of $rounds render "$name")
  peer_t=$(best_cpu_of $rounds peer "$source" "$filter")
  frames=$interlaced_frames
  [[ $source == telecined ]] && frames=$telecined_frames
  awk -v l="$name" -v p="$filter" -v a="$ours_t" -v b="$peer_t" -v a0="${ours_source[$source]}" \
      -v b0="${peer_source[$source]}" -v n="$frames" 'BEGIN {
    da = a - a0; db = b - b0
    if (da < 0.01) da = 0.01
    if (db < 0.01) db = 0.01
    printf "  %-14s ours %6.1f fps, %-32s %6.1f fps, ratio %.2f (goal >= 0.5)\n", l, n / da, p, n / db, (n / da) / (n / db) }'
done
