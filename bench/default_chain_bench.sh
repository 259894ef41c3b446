#!/usr/bin/env bash
# The default job's script chain against FFmpeg's equivalent filters.
# Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_default_chain
# or directly:
#   bench/default_chain_bench.sh <build>/dist [seconds]
#
# The source is a 720p clip with letterbox bars (bench_common.sh). The chain
# is the video script the job writes for an interlaced source of it with the
# default settings: FFVideoSource, LeakKernelDeint(order=1,sharp=true), the
# crop of the bars, SimpleResize and RemoveGrain(mode=2), played by
# avsrender -f null. The peer is ffmpeg -f null with kerndeint, crop, a
# bilinear scale and removegrain=2, with its threads. Both decode the same
# source in the same run.
# 1. The whole chain, each side with its threads (goal: ratio at most 1.0).
# 2. Each filter on one thread, on both sides: the processor time it adds to
#    decoding the source alone, and the ratio of the two.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
seconds=${2:-20}
rounds=3

echo "Making the source ($seconds s of letterboxed 720p) ..."
make_letterboxed_720p "$work/src.mp4" "$seconds"
frames=$((seconds * 25))

source_line="movie = FFVideoSource(\"$work/src.mp4\",seekmode=0)"
# Each step of the chain: its name, our script line, FFmpeg's filter.
steps=(
  "deinterlace|movie = LeakKernelDeint(movie,order=1,sharp=true)|kerndeint=order=1:sharp=1"
  "crop|movie = movie.Crop(0,88,1280,544)|crop=1280:544:0:88"
  "resize|movie = movie.SimpleResize(1024,432)|scale=1024:432:flags=bilinear"
  "removegrain|movie = movie.RemoveGrain(mode=2)|removegrain=2"
)
chain_lines=() chain_filters=
for step in "${steps[@]}"; do
  IFS='|' read -r _ line filter <<< "$step"
  chain_lines+=("$line")
  chain_filters+=${chain_filters:+,}$filter
done

# script <name> <lines...>: a script of the source line, the given lines and "movie".
script() {
  local name=$1
  shift
  { printf '%s\r\n' "$source_line"; for line in "$@"; do printf '%s\r\n' "$line"; done
    printf 'movie\r\n'; } > "$work/$name.avs"
}

render() { "$dist/bin/avsrender" -f null "$work/$1.avs"; }
ffmpeg_chain() {
  local threads=$1 filters=$2
  if [[ -n $threads ]]; then
    ff -threads "$threads" -filter_threads "$threads" -i "$work/src.mp4" -vf "$filters" -an -f null -
  else
    ff -i "$work/src.mp4" -vf "$filters" -an -f null -
  fi
}

script chain "${chain_lines[@]}"
render chain  # the index is made once beforehand, so no run pays for indexing

echo "The whole chain, $frames frames, each side with its threads (best of $rounds):"
ours_time=$(best_of $rounds render chain)
peer_time=$(best_of $rounds ffmpeg_chain "" "$chain_filters")
ratio "  default chain" "$ours_time" "$peer_time" 1.0
ours_cpu=$(best_cpu_of $rounds render chain)
peer_cpu=$(best_cpu_of $rounds ffmpeg_chain "" "$chain_filters")
awk -v a="$ours_time" -v b="$peer_time" -v ca="$ours_cpu" -v cb="$peer_cpu" -v n="$frames" 'BEGIN {
  printf "  ours %.1f fps, ffmpeg %.1f fps; processor time ours %.2fs, ffmpeg %.2fs\n", n / a, n / b, ca, cb }'

# One thread on both sides: the decoder's and the frameserver's (from the environment).
source_line="movie = FFVideoSource(\"$work/src.mp4\",threads=1,seekmode=0)"
export TOLVANA_FRAME_THREADS=1
echo "Each filter on one thread: the processor time it adds to decoding the source (best of $rounds):"
script source
ours_source=$(best_cpu_of $rounds render source)
peer_source=$(best_cpu_of $rounds ffmpeg_chain 1 null)
printf '  decoding alone: ours %.2fs, ffmpeg %.2fs\n' "$ours_source" "$peer_source"
for step in "${steps[@]}"; do
  IFS='|' read -r name line filter <<< "$step"
  script "$name" "$line"
  ours_t=$(best_cpu_of $rounds render "$name")
  peer_t=$(best_cpu_of $rounds ffmpeg_chain 1 "$filter")
  awk -v l="$name" -v a="$ours_t" -v b="$peer_t" -v a0="$ours_source" -v b0="$peer_source" -v n="$frames" 'BEGIN {
    da = a - a0; db = b - b0
    r = (da > 0.05 && db > 0.05) ? sprintf("ratio %.3f", da / db) : "no ratio (a time within the noise)"
    printf "  %-12s ours %+.2fs (%.2f ms a frame), ffmpeg %+.2fs (%.2f ms a frame), %s\n",
           l, da, 1000 * da / n, db, 1000 * db / n, r }'
done
