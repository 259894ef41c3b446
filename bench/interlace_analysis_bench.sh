#!/usr/bin/env bash
# Interlace analysis benchmark. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_interlace_analysis
# or directly:
#   bench/interlace_analysis_bench.sh <build>/dist [seconds] [gop]
#
# The two analysis runs of a job (the combing script and the field-order
# script, as the job writes them for an FFVideoSource source of at most 1000
# frames: every frame analysed) are played at the same time through
# exe/encoder/x264.exe with the job's x264 parameters, on a letterboxed 720p
# clip of `seconds` (default 30) with a keyframe every `gop` frames (default
# 50). The peer decodes the same source with ffmpeg -f null (its own
# threads): once for each run, both at the same time as the runs are, and
# once alone, and as often as the runs decode the source (the field-order
# script reads each frame three times, and decodes it twice: its clip's
# second turn is shown through a crop and made of the corners kept from the
# first). The ratio of the runs
# against the first is the goal (at most 2.0).
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
seconds=${2:-30}
gop=${3:-50}

echo "Making the source ($seconds s of 720p, a keyframe every $gop frames) ..."
ff -f lavfi -i "testsrc2=size=1280x544:rate=25:duration=$seconds" -vf "pad=1280:720:0:88:black" \
   -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 16 -g "$gop" "$work/src.mp4"
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$work/src.mp4")
echo "frames: $frames"

# The job's two scripts (AnalyseInterlacing, src/job/interlace/interlace_analysis.cpp).
{
  printf 'movie = FFVideoSource("%s",seekmode=0)\r\n' "$work/src.mp4"
  printf 'movie = isRGB(movie) ? ConvertToYV12(movie) : movie\r\nmovie = isYUY2(movie) ? ConvertToYV12(movie) : movie\r\n'
  printf 'function Comptest(clip c, float percent)\r\n{\r\nfrange=floor(15./(percent/100.))\r\n'
  printf 'Return SelectRangeEvery(c, frange, 15)\r\n}\r\nlast=movie\r\nfile="%s"\r\n' "$work/interlaced.log"
  printf 'Global sep="-"\r\nGlobal diff=1.0\r\nGlobal a=true\r\nfunction IsMoving() {\r\n'
  printf 'Global b = (diff < 1.0) ? false : true}\r\nc = last\r\nGlobal clip = last\r\n'
  printf 'c = WriteFile(c, file, "a", "sep", "b")\r\n'
  printf 'c = FrameEvaluate(c,"Global a = IsCombedTIVTC(clip, cthresh=9)")\r\n'
  printf 'c = FrameEvaluate(c,"IsMoving")\r\n'
  printf 'c = FrameEvaluate(c,"Global diff = YDifferenceFromPrevious(clip)")\r\n'
  printf 'crop(c,0,0,32,32)\r\nSelectRangeEvery(15,15)\r\n'
} > "$work/createautodeintmovie.avs"
{
  printf 'movie = FFVideoSource("%s",seekmode=0)\r\n' "$work/src.mp4"
  printf 'movie = isRGB(movie) ? ConvertToYV12(movie) : movie\r\nmovie = isYUY2(movie) ? ConvertToYV12(movie) : movie\r\n'
  printf 'function Comptest(clip c, float percent)\r\n{\r\nfrange=floor(15./(percent/100.))\r\n'
  printf 'Return SelectRangeEvery(c, frange,15)\r\n}\r\nlast=movie\r\nfile="%s"\r\n' "$work/ff_interlace.log"
  printf 'Global sep="-"\r\nd = last\r\nGlobal abff = d.assumebff().separatefields()\r\n'
  printf 'Global atff = d.assumetff().separatefields()\r\nc = d.loop(2)\r\n'
  printf 'c = WriteFile(c, file, "diffa", "sep", "diffb")\r\n'
  printf 'c = FrameEvaluate(c,"Global diffa = 0.50*YDifferenceFromPrevious(abff) + 0.25*UDifferenceFromPrevious(abff) + 0.25*VDifferenceFromPrevious(abff)")\r\n'
  printf 'c = FrameEvaluate(c,"Global diffb = 0.50*YDifferenceFromPrevious(atff) + 0.25*UDifferenceFromPrevious(atff) + 0.25*VDifferenceFromPrevious(atff)")\r\n'
  printf 'crop(c,0,0,32,32)\r\nSelectRangeEvery(15,15)\r\n'
} > "$work/autodeint_ff_movie.avs"

x264_args=(--threads 0 --bitrate 200 --thread-input --trellis 0 --no-cabac --merange 4 --subme 1 --no-chroma-me
           --partitions none --me dia --sar 1:1 --progress --no-psnr)
encode() { "$dist/exe/encoder/x264.exe" "${x264_args[@]}" --output "$work/$1.mp4" "$work/$1.avs"; }
# Both runs at the same time, as the job starts them; each log begins anew.
analysis() {
  rm -f "$work/interlaced.log" "$work/ff_interlace.log"
  encode autodeint_ff_movie > "$work/b.log" 2>&1 & local b=$!
  encode createautodeintmovie > "$work/a.log" 2>&1 || { cat "$work/a.log" >&2; return 1; }
  wait "$b" || { cat "$work/b.log" >&2; return 1; }
}
field_order_only() { rm -f "$work/ff_interlace.log"; encode autodeint_ff_movie; }
combing_only() { rm -f "$work/interlaced.log"; encode createautodeintmovie; }
decode() { ff -i "$work/src.mp4" -f null -; }
decode_twice() { decode & local p=$!; decode; wait "$p"; }
# The source frames the runs decode: the combing run each frame once, the
# field-order run each frame twice (its clip's first turn, and its separated
# fields, which reach frame n / 2 of the source at frame n; the second turn
# is made of the corners the crop shows, kept from the first).
decode_as_read() { decode & local p=$!; decode; decode; wait "$p"; }

# The index is made once beforehand, so no run pays for indexing.
"$dist/bin/avsrender" -f null "$work/createautodeintmovie.avs" > /dev/null 2>&1 || true

rounds=3
ours=$(best_of "$rounds" analysis)
echo "log lines: $(wc -l < "$work/interlaced.log") combing, $(wc -l < "$work/ff_interlace.log") field order"
combing=$(best_of "$rounds" combing_only)
field=$(best_of "$rounds" field_order_only)
peer2=$(best_of "$rounds" decode_twice)
peer1=$(best_of "$rounds" decode)
peer_read=$(best_of "$rounds" decode_as_read)

echo "combing run alone: ${combing}s; field-order run alone: ${field}s"
ratio "the two analysis runs against two ffmpeg decodes at once" "$ours" "$peer2" 2.0
ratio "the two analysis runs against one ffmpeg decode" "$ours" "$peer1" "(for reference)"
ratio "the two analysis runs against ffmpeg decoding as often as they do (3 decodes, 2 at once)" "$ours" "$peer_read" "(for reference)"
