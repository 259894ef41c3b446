#!/usr/bin/env bash
# Encoder stand-in benchmark. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_codec_standins
# or directly:
#   bench/codec_standins_bench.sh <build>/dist [seconds]
#
# The stand-ins read their script through the frameserver's renderer; their
# peers are FFmpeg's encoders on the same libraries reading the source
# itself, at the same settings, in the same run (best of 2 each):
# 1. xvid_encraw (libxvidcore) against ffmpeg -c:v libxvid: 720p at
#    2000 kbit/s, one pass, motion search 6, VHQ 1, trellis, two B-frames.
# 2. hcenc (mpeg2video, two passes at 4000 kbit/s with the DVD buffer, from
#    hcenc.ini) against ffmpeg's mpeg2video with the same two passes, 720x576.
# The frames per second of each and their ratio are printed (goal: the
# stand-ins at most 10 % slower, a ratio of time <= 1.10).
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
seconds=${2:-12}
frames=$((seconds * 25))
threads=$(nproc)

echo "Making the sources ($seconds s of 1280x720 and of 720x576) ..."
make_letterboxed_720p "$work/src720.mp4" "$seconds" 4
ff -f lavfi -i "testsrc2=size=720x576:rate=25:duration=$seconds,noise=alls=6:allf=t" -pix_fmt yuv420p \
   -c:v libx264 -preset veryfast -crf 16 "$work/src576.mp4"
printf 'FFVideoSource("%s")\r\n' "$work/src720.mp4" > "$work/movie720.avs"
printf 'FFVideoSource("%s")\r\n' "$work/src576.mp4" > "$work/movie576.avs"
# The indexes are made once beforehand, so neither run pays for indexing.
"$dist/bin/avsrender" -f null "$work/movie720.avs"
"$dist/bin/avsrender" -f null "$work/movie576.avs"

xvid_ours() {
  "$dist/exe/encoder/xvid_encraw.exe" -bitrate 2000 -quality 6 -vhqmode 1 -max_bframes 2 -nopacked \
    -threads "$threads" -i "$work/movie720.avs" -type 2 -o "$work/ours.m4v"
}
xvid_peer() {
  ff -i "$work/src720.mp4" -an -c:v libxvid -b:v 2000k -me_quality 6 -mbd rd -trellis 1 -bf 2 -g 300 \
    -threads "$threads" -f m4v "$work/peer.m4v"
}
cat > "$work/hcenc.ini" <<INI
*ASPECT 4:3
*AUTOGOP 15
*MATRIX mpeg
*DC_PREC 9
*BITRATE 4000
*MAXBITRATE 8000
*INFILE $work/movie576.avs
*OUTFILE $work/ours.m2v
*PROFILE NORMAL
INI
hcenc_ours() { (cd "$work" && "$dist/exe/encoder/hcenc.exe" -ini hcenc.ini); }
mpeg2_settings=(-c:v mpeg2video -pix_fmt yuv420p -aspect 4:3 -g 15 -bf 2 -dc 9 -mbd 2 -b:v 4000k -maxrate 8000k
                -bufsize 1835008 -rc_init_occupancy 1651507)
hcenc_peer() {
  ff -i "$work/src576.mp4" -an "${mpeg2_settings[@]}" -pass 1 -passlogfile "$work/peer2pass" -f mpeg2video /dev/null &&
    ff -i "$work/src576.mp4" -an "${mpeg2_settings[@]}" -pass 2 -passlogfile "$work/peer2pass" -f mpeg2video \
      "$work/peer.m2v"
}

report() {
  awk -v l="$1" -v a="$2" -v b="$3" -v n="$frames" 'BEGIN {
    printf "%s, %d frames (best of 2): stand-in %.2fs (%.1f fps), ffmpeg %.2fs (%.1f fps), ratio %.3f (goal <= 1.10)\n",
           l, n, a, n / a, b, n / b, a / b }'
}

ours=$(best_of 2 xvid_ours)
peer=$(best_of 2 xvid_peer)
report "xvid_encraw 720p 2000 kbit/s against libxvid" "$ours" "$peer"
ls -l "$work/ours.m4v" "$work/peer.m4v" | awk '{ print "  " $5 " bytes  " $NF }'

ours=$(best_of 2 hcenc_ours)
peer=$(best_of 2 hcenc_peer)
report "hcenc 720x576 two passes at 4000 kbit/s against mpeg2video" "$ours" "$peer"
ls -l "$work/ours.m2v" "$work/peer.m2v" | awk '{ print "  " $5 " bytes  " $NF }'
