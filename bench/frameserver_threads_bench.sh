#!/usr/bin/env bash
# Frames on several threads. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_frameserver_threads
# or directly:
#   bench/frameserver_threads_bench.sh <build>/dist [seconds]
#
# On a letterboxed 720p source, each script is played with one frame thread
# (TOLVANA_FRAME_THREADS=1) and with as many as the machine has processors,
# in the same run, and both wall times and their ratio are printed:
# 1. the default job's chain (LeakKernelDeint, Crop, SimpleResize,
#    RemoveGrain) through avsrender -f null;
# 2. the same chain read by x264 through libavisynth.so, as the encode reads it;
# 3. the two interlace analysis scripts, read by x264 as the job reads them
#    (a 32x32 throw-away encode), one after the other.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
seconds=${2:-20}
threads=$(nproc)

echo "Making the source ($seconds s of 720p) ..."
make_letterboxed_720p "$work/src.mp4" "$seconds"
src="$work/src.mp4"

# The chain as bench/default_chain_bench.sh plays it.
printf '%s\r\n' "movie = FFVideoSource(\"$src\",seekmode=0)" 'movie = LeakKernelDeint(movie,order=1,sharp=true)' \
  'movie = movie.Crop(0,88,1280,544)' 'movie = movie.SimpleResize(1024,432)' 'movie = movie.RemoveGrain(mode=2)' \
  'movie' > "$work/chain.avs"
# The analysis scripts' bodies as the job writes them (every frame measured).
printf '%s\r\n' \
  "movie = FFVideoSource(\"$src\",seekmode=0)" 'last=movie' "file=\"$work/interlaced.log\"" \
  'Global sep="-"' 'Global diff=1.0' 'Global a=true' 'function IsMoving() {' \
  'Global b = (diff < 1.0) ? false : true}' 'c = last' 'Global clip = last' \
  'c = WriteFile(c, file, "a", "sep", "b")' 'c = FrameEvaluate(c,"Global a = IsCombedTIVTC(clip, cthresh=9)")' \
  'c = FrameEvaluate(c,"IsMoving")' 'c = FrameEvaluate(c,"Global diff = YDifferenceFromPrevious(clip)")' \
  'crop(c,0,0,32,32)' 'SelectRangeEvery(15,15)' > "$work/combing.avs"
printf '%s\r\n' \
  "movie = FFVideoSource(\"$src\",seekmode=0)" 'last=movie' "file=\"$work/ff_interlace.log\"" \
  'Global sep="-"' 'd = last' 'Global abff = d.assumebff().separatefields()' \
  'Global atff = d.assumetff().separatefields()' 'c = d.loop(2)' 'c = WriteFile(c, file, "diffa", "sep", "diffb")' \
  'c = FrameEvaluate(c,"Global diffa = 0.50*YDifferenceFromPrevious(abff) + 0.25*UDifferenceFromPrevious(abff) + 0.25*VDifferenceFromPrevious(abff)")' \
  'c = FrameEvaluate(c,"Global diffb = 0.50*YDifferenceFromPrevious(atff) + 0.25*UDifferenceFromPrevious(atff) + 0.25*VDifferenceFromPrevious(atff)")' \
  'crop(c,0,0,32,32)' 'SelectRangeEvery(15,15)' > "$work/field_order.avs"

# The index is made once beforehand, so that no run pays for indexing.
"$dist/bin/avsrender" -f null "$work/chain.avs"

x264=("$dist/exe/encoder/x264.exe")
encode=(--quiet --no-progress --bitrate 2000 --preset veryfast --threads auto --output /dev/null)
analysis=(--quiet --no-progress --threads 0 --bitrate 200 --thread-input --trellis 0 --no-cabac --merange 4 --subme 1
          --no-chroma-me --partitions none --me dia --sar 1:1 --output /dev/null)

render_chain() { "$dist/bin/avsrender" -f null "$work/chain.avs"; }
encode_chain() { "${x264[@]}" "${encode[@]}" "$work/chain.avs"; }
analyse() { "${x264[@]}" "${analysis[@]}" "$work/field_order.avs" && "${x264[@]}" "${analysis[@]}" "$work/combing.avs"; }

frames=$((seconds * 25))
for case in render_chain encode_chain analyse; do
  one=$(TOLVANA_FRAME_THREADS=1 best_of 2 "$case")
  many=$(TOLVANA_FRAME_THREADS=$threads best_of 2 "$case")
  awk -v c="$case" -v a="$one" -v b="$many" -v t="$threads" -v n="$frames" 'BEGIN {
    printf "%s, %d frames: 1 thread %.2fs (%.1f fps), %d threads %.2fs (%.1f fps), speed-up %.2f\n",
           c, n, a, n / a, t, b, n / b, a / b }'
done
