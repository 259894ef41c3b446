#!/usr/bin/env bash
# MPEG-2 indexer benchmark. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_dgindex
# or directly:
#   bench/dgindex_bench.sh <build>/dist [seconds]
#
# Our dgindex indexes a 720x576 MPEG-2 program stream with an AC3 track
# (`seconds` long, default 120, 6 Mbit/s, a DVD's picture) as a job runs it:
# the project alone (-OM=0), and the project with every audio track demuxed
# (-OM=2). The peer is ffmpeg reading the same stream through its decoders
# (`ffmpeg -i src -f null -`, its own threads), in the same run. The ratio
# of the indexing against the peer is the goal (at most 1.5); the indexer
# decodes no picture, so it should stay well under it.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
seconds=${2:-120}

echo "Making the source ($seconds s of 720x576 MPEG-2 with AC3 in a program stream) ..."
ff -f lavfi -i "testsrc2=size=720x576:rate=25:duration=$seconds" \
   -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
   -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k -g 12 -bf 2 -flags +ilme+ildct -top 1 \
   -c:a ac3 -b:a 192k -f vob "$work/src.vob"
echo "source: $(du -h "$work/src.vob" | cut -f1)"

index() {
  rm -f "$work"/idx*
  "$dist/bin/dgindex" -FO=0 -OM="$1" -YR=2 "-AIF=[$work/src.vob]" "-OF=[$work/idx]" -exit -minimize
}
project_only() { index 0; }
with_audio() { index 2; }
decode() { ff -i "$work/src.vob" -f null -; }

rounds=3
peer=$(best_of "$rounds" decode)
only=$(best_of "$rounds" project_only)
grep -E '^(Picture_Size|Frame_Rate)=|^FINISHED' "$work/idx.d2v" | tr -d '\r'
demux=$(best_of "$rounds" with_audio)
echo "demuxed: $(cd "$work" && ls idx*.ac3)"

ratio "dgindex, the project alone, against ffmpeg -f null" "$only" "$peer" 1.5
ratio "dgindex, the project and the audio demuxed, against ffmpeg -f null" "$demux" "$peer" 1.5
