#!/usr/bin/env bash
# Movie sizes against their targets. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_size_targets
# or directly:
#   bench/size_targets_bench.sh <build>/dist [<job writer> [seconds [containers [targets [size]]]]]
#
# A natural-looking 720p clip (bench_common.sh, 150 s unless told) is encoded
# by whole default jobs of the program, each with a typed size: the four
# targets 2, 5, 10 and 20 MB in each container (MKV, MP4 and M2TS unless
# told). The first track's audio quality is 0.1 (its slider at 2), so that 2 MB leaves the
# picture some bits. For each job it prints the movie's size against its
# target, and where the difference comes from:
#   - the duration rule: the bitrate is spread over the whole seconds of the
#     movie plus one, longer than the movie plays;
#   - x264: the video stream against the bitrate it was asked for over the
#     movie's length;
#   - the audio: the bytes set aside for it against what the movie holds;
#   - the container: the movie less its streams, against the 24 bytes a frame
#     set aside.
# The goal is a movie within -1 % and +1 % of its target once the duration
# rule's share is given back ("after the rule"), where x264 can spend the bits.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
job_writer=${2:-$dist/../tests/road/road_job_file}
seconds=${3:-150}
containers=${4:-MKV MP4 M2TS}
targets=${5:-2 5 10 20}
size=${6:-1280x720}
[[ -x "$job_writer" ]] || { echo "no job writer at $job_writer" >&2; exit 1; }

echo "Making the source ($seconds s of natural-looking motion, $size) ..."
make_natural_motion "$work/source.mp4" "$seconds" "$size"

# The sum of the packet sizes of one kind of stream (v or a) of a file.
stream_bytes() {
  ffprobe -v error -select_streams "$2" -show_entries packet=size -of csv=p=0 "$1" | awk '{ s += $1 } END { print s + 0 }'
}

log_value() { tr -d '\r' < "$1" | sed -n "s/^[0-9:]* $2 *//p" | tail -n 1; }

for container in $containers; do
  for mb in $targets; do
    out="$work/out-$container-$mb"
    mkdir -p "$out"
    "$job_writer" "$dist" "$work/source.mp4" "$out" "$mb" "$out.ini" "Container=$container" \
      "Audio Bit 1=2" > "$out/job-writer.txt" 2>&1 || { cat "$out/job-writer.txt" >&2; exit 1; }
    start=$(now)
    (cd "$dist" && TOLVANA_HEADLESS=1 ./tolvana "$(realpath --relative-to="$dist" "$out.ini")" start kill) \
      > "$out/console.txt" 2>&1 || true
    took=$(elapsed "$start" "$(now)")
    log=$(ls "$out"/*.log)
    movie=$(ls "$out"/source.* 2> /dev/null | grep -v '\.log$' | head -n 1 || true)
    if [[ -z "$movie" ]]; then
      echo "$container $mb MB: no movie ($(grep -m 1 'Job FAILED' "$log" | tr -d '\r' || echo 'see the log'))"
      continue
    fi
    frames=$(log_value "$log" "Number of Frames:")
    fps=$(log_value "$log" "Framerate:")
    duration=$(log_value "$log" "Movie length in Seconds:")
    rate=$(tr -d '\r' < "$log" | grep -o -- '--bitrate [0-9]*' | tail -n 1 | cut -d' ' -f2)
    temp=$(ls -d "$out"/temp* | head -n 1)
    audio_counted=$(stat -c %s "$temp"/audio1.mp4 2> /dev/null || echo 0)
    video=$(stream_bytes "$movie" v)
    audio=$(stream_bytes "$movie" a)
    size=$(stat -c %s "$movie")
    awk -v c="$container" -v mb="$mb" -v size="$size" -v video="$video" -v audio="$audio" -v counted="$audio_counted" \
        -v rate="$rate" -v frames="$frames" -v fps="$fps" -v d="$duration" -v took="$took" 'BEGIN {
      target = mb * 1048576; playing = frames / fps
      rule = rate * 1000 / 8 * (d - playing)
      asked = rate * 1000 / 8 * playing
      container = size - video - audio
      printf "%s %2d MB: movie %d of %d bytes: %+.2f %%, after the rule %+.2f %% (%.0f s)\n",
             c, mb, size, target, (size / target - 1) * 100, (size / (target - rule) - 1) * 100, took
      printf "    rule %d bytes; video %d kbit/s: stream %d bytes, x264 %+.2f %%; audio counted %d, held %d; container %d bytes (set aside %d)\n",
             rule, rate, video, (video / asked - 1) * 100, counted, audio, container, 24 * frames
    }'
  done
done
