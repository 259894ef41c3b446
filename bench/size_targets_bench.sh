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
# told). The first track's audio quality is 0.1 (its slider at 2), so that
# 2 MB leaves the picture some bits. For each job it prints the movie's size against its
# target, and where the difference comes from:
#   - the duration rule: the bitrate is spread over the whole seconds of the
#     movie plus one, longer than the movie plays;
#   - x264: the video stream against the bitrate it was asked for over the
#     movie's length;
#   - the container: the movie less the video stream and the audio samples,
#     against what the job set aside from the target besides the audio and
#     the video's rate (the frames' allowance, the 0.1 % share, the transport
#     stream's reserve, the rounding of the rate).
# The goal is a movie within -1 % and +1 % of its target once the duration
# rule's share is given back ("after the rule"), where x264 can spend the bits.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
bench_job_writer "${2:-}"
seconds=${3:-150}
containers=${4:-MKV MP4 M2TS}
targets=${5:-2 5 10 20}
size=${6:-1280x720}

echo "Making the source ($seconds s of natural-looking motion, $size) ..."
make_natural_motion "$work/source.mp4" "$seconds" "$size"

# The bytes of the audio samples a movie holds: its audio packets, less the
# 7-byte ADTS header of each AAC frame in a transport stream.
audio_samples() {
  ffprobe -v error -select_streams a -show_entries packet=size -of csv=p=0 "$1" |
    awk -v adts="$2" -F, '$1 != "" { s += $1 - (adts ? 7 : 0) } END { print s + 0 }'
}

log_value() { tr -d '\r' < "$1" | sed -n "s/^[0-9:]* $2 *//p" | tail -n 1; }

declare -A extension=([MKV]=mkv [MP4]=mp4 [M2TS]=m2ts)
for container in $containers; do
  for mb in $targets; do
    out="$work/out-$container-$mb"
    mkdir -p "$out"
    "$job_writer" "$dist" "$work/source.mp4" "$out" "$mb" "$out.ini" "Container=$container" \
      "Audio Bit 1=2" > "$out/job-writer.txt" 2>&1 || { cat "$out/job-writer.txt" >&2; exit 1; }
    start=$(now)
    run_job "$out.ini" > "$out/console.txt" 2>&1 || true
    took=$(elapsed "$start" "$(now)")
    log="$out/source.log"
    ending=$(tr -d '\r' < "$log" | grep -m 1 -o 'Job FAILED: .*' || echo "finished")
    # A movie that failed its check stays in the work folder.
    movie=$(ls "$out/source.${extension[$container]}" "$out"/temp*/"source.${extension[$container]}" 2> /dev/null |
      head -n 1 || true)
    if [[ -z "$movie" ]]; then
      echo "$container $mb MB: no movie ($ending)"
      continue
    fi
    [[ "$container" == M2TS ]] && adts=1 || adts=0
    awk -v c="$container" -v mb="$mb" -v size="$(stat -c %s "$movie")" -v video="$(log_value "$log" "Only Movie Size:")" \
        -v audio="$(audio_samples "$movie" "$adts")" -v frames="$(log_value "$log" "Number of Frames:")" \
        -v fps="$(log_value "$log" "Framerate:")" -v d="$(log_value "$log" "Movie length in Seconds:")" \
        -v rate="$(tr -d '\r' < "$log" | grep -o -- '--bitrate [0-9]*' | tail -n 1 | cut -d' ' -f2)" \
        -v took="$took" -v ending="$ending" 'BEGIN {
      target = mb * 1048576; playing = frames / fps; video += 0
      rule = rate * 1000 / 8 * (d - playing)
      asked = rate * 1000 / 8 * playing
      printf "%s %2d MB: movie %d of %d bytes: %+.2f %%, after the rule %+.2f %% (%s, %.0f s)\n",
             c, mb, size, target, (size / target - 1) * 100, (size / (target - rule) - 1) * 100, ending, took
      printf "    rule %d bytes; video %d kbit/s, x264 stream %d bytes (%+.2f %%); audio samples %d bytes;\n",
             rule, rate, video, (video / asked - 1) * 100, audio
      printf "    container %d bytes, set aside for it %d bytes\n",
             size - video - audio, target - audio - rate * 1000 / 8 * d
    }'
  done
done
