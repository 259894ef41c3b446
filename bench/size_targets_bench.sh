#!/usr/bin/env bash
# Movie sizes against their targets. Prints its figures; not a test.
#
# Run by hand after a build:
#   cmake --build <build> --target bench_size_targets
# or directly:
#   bench/size_targets_bench.sh <build>/dist [<job writer> [seconds [pairs [targets [size [choices]]]]]]
#
# A natural-looking 720p clip (bench_common.sh, 150 s unless told) is encoded
# by whole default jobs of the program, each with a typed size: the four
# targets 2, 5, 10 and 20 MB for each codec in each container ("pairs",
# CODEC:CONTAINER words; X264 in MKV, MP4 and M2TS, XviD and DivX with their
# two-pass profile in MKV, MP4 and AVI unless told; a bare container means
# X264; "choices", more window choices for every job, e.g. "Width=640"). The first track's audio quality is 0.1 (its slider at 2), so that
# 2 MB leaves the picture some bits. For each job it prints the movie's size against its
# target, and where the difference comes from:
#   - the duration rule: the bitrate is spread over the whole seconds of the
#     movie plus one, longer than the movie plays;
#   - the encoder: the video stream against the bitrate it was asked for over
#     the movie's length;
#   - the container: the movie less the video stream and the audio samples,
#     against what the job set aside from the target besides the audio and
#     the video's rate (the frames' allowance, the 0.1 % share, the transport
#     stream's reserve, the rounding of the rate).
# For XviD and DivX the job's own frames (its movie.avs) are then encoded by
# FFmpeg's libxvid in two passes at the same bitrate, with the same frame
# types and tools as the job's encoder, and a closing table sets the two
# streams' shares of the bitrate side by side.
# The goal is a movie within -1 % and +1 % of its target once the duration
# rule's share is given back ("after the rule"), where the encoder can spend the bits.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
bench_job_writer "${2:-}"
seconds=${3:-150}
pairs=${4:-X264:MKV X264:MP4 X264:M2TS XviD:MKV XviD:MP4 XviD:AVI DivX:MKV DivX:MP4 DivX:AVI}
targets=${5:-2 5 10 20}
size=${6:-1280x720}
read -r -a more_choices <<< "${7:-}"

echo "Making the source ($seconds s of natural-looking motion, $size) ..."
make_natural_motion "$work/source.mp4" "$seconds" "$size"

# The bytes of the audio samples a movie holds: its audio packets, less the
# 7-byte ADTS header of each AAC frame in a transport stream.
audio_samples() {
  ffprobe -v error -select_streams a -show_entries packet=size -of csv=p=0 "$1" |
    awk -v adts="$2" -F, '$1 != "" { s += $1 - (adts ? 7 : 0) } END { print s + 0 }'
}

log_value() { tr -d '\r' < "$1" | sed -n "s/^[0-9:]* $2 *//p" | tail -n 1; }

# The bitrate (kbit/s) of the job's last encode, from the command line in its log.
asked_rate() {
  local line
  line=$(tr -d '\r' < "$1")
  case $2 in
    XviD) grep -o -- '-bitrate [0-9]*' <<< "$line" | tail -n 1 | cut -d' ' -f2 ;;
    DivX) grep -o -- '-bvnn [0-9]*' <<< "$line" | tail -n 1 | awk '{ print $2 / 1000 }' ;;
    *) grep -o -- '--bitrate [0-9]*' <<< "$line" | tail -n 1 | cut -d' ' -f2 ;;
  esac
}

video_bytes() {
  ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" | awk -F, '{ s += $1 } END { print s + 0 }'
}

# reference_share <work folder> <codec> <kbit/s> <seconds>: FFmpeg's libxvid in
# two passes on the frames of the job's movie.avs, with the frame types and
# tools of the job's encoder: its stream's share of the bitrate.
reference_share() {
  local temp=$1 codec=$2 rate=$3 seconds=$4 bf options
  if [[ $codec == XviD ]]; then
    bf=$(tr -d '\r' < "$temp/xvidsecondpass.bat" | grep -o -- '-max_bframes [0-9]*' | cut -d' ' -f2)
    options="-bf ${bf:-2} -trellis 1 -mbd rd"
  else
    bf=$(tr -d '\0' < "$temp/movie.conf" | grep -o -- ' -b [0-9]*' | awk '{ print $2 }')
    options="-bf ${bf:-1}"
  fi
  for pass in 1 2; do
    "$dist/bin/avsrender" -f y4m -o - "$temp/movie.avs" |
      ff -f yuv4mpegpipe -i - -c:v libxvid $options -b_qfactor 1.5 -b_qoffset 1 -g 300 -me_quality 6 \
         -b:v "${rate}k" -pass $pass -passlogfile "$temp/reference" \
         $( ((pass == 1)) && echo "-f null -" || echo "$temp/reference.mkv")
  done
  awk -v b="$(video_bytes "$temp/reference.mkv")" -v r="$rate" -v s="$seconds" 'BEGIN { print b * 8 / 1000 / s / r }'
}

declare -A extension=([MKV]=mkv [MP4]=mp4 [M2TS]=m2ts [AVI]=avi)
table=()
for pair in $pairs; do
  [[ $pair == *:* ]] && codec=${pair%%:*} container=${pair#*:} || codec=X264 container=$pair
  choices=("Container=$container" "Audio Bit 1=2" "${more_choices[@]}")
  [[ $codec != X264 ]] && choices+=("Set encoding mode=$codec" "Encoding Profiles=2_Pass_Balanced.xml")
  for mb in $targets; do
    out="$work/out-$codec-$container-$mb"
    mkdir -p "$out"
    "$job_writer" "$dist" "$work/source.mp4" "$out" "$mb" "$out.ini" "${choices[@]}" \
      > "$out/job-writer.txt" 2>&1 || { cat "$out/job-writer.txt" >&2; exit 1; }
    start=$(now)
    run_job "$out.ini" > "$out/console.txt" 2>&1 || true
    took=$(elapsed "$start" "$(now)")
    log="$out/source.log"
    ending=$(tr -d '\r' < "$log" | grep -m 1 -o 'Job FAILED: .*' || echo "finished")
    # A movie that failed its check stays in the work folder.
    movie=$(ls "$out/source.${extension[$container]}" "$out"/temp*/"source.${extension[$container]}" 2> /dev/null |
      head -n 1 || true)
    if [[ -z "$movie" ]]; then
      echo "$codec $container $mb MB: no movie ($ending)"
      continue
    fi
    [[ "$container" == M2TS ]] && adts=1 || adts=0
    rate=$(asked_rate "$log" "$codec")
    frames=$(log_value "$log" "Number of Frames:")
    fps=$(log_value "$log" "Framerate:")
    video=$(video_bytes "$movie")
    awk -v c="$codec $container" -v mb="$mb" -v size="$(stat -c %s "$movie")" -v video="$video" \
        -v audio="$(audio_samples "$movie" "$adts")" -v frames="$frames" \
        -v fps="$fps" -v d="$(log_value "$log" "Movie length in Seconds:")" \
        -v rate="$rate" -v took="$took" -v ending="$ending" 'BEGIN {
      target = mb * 1048576; playing = frames / fps; video += 0
      rule = rate * 1000 / 8 * (d - playing)
      asked = rate * 1000 / 8 * playing
      printf "%s %2d MB: movie %d of %d bytes: %+.2f %%, after the rule %+.2f %% (%s, %.0f s)\n",
             c, mb, size, target, (size / target - 1) * 100, (size / (target - rule) - 1) * 100, ending, took
      printf "    rule %d bytes; video %d kbit/s, its stream %d bytes (%+.2f %%); audio samples %d bytes;\n",
             rule, rate, video, (video / asked - 1) * 100, audio
      printf "    container %d bytes, set aside for it %d bytes\n",
             size - video - audio, target - audio - rate * 1000 / 8 * d
    }'
    if [[ $codec == XviD || $codec == DivX ]]; then
      temp=$(dirname "$(ls "$out"/temp*/movie.avs | head -n 1)")
      playing=$(awk -v f="$frames" -v r="$fps" 'BEGIN { print f / r }')
      ours=$(awk -v b="$video" -v r="$rate" -v s="$playing" 'BEGIN { print b * 8 / 1000 / s / r }')
      theirs=$(reference_share "$temp" "$codec" "$rate" "$playing")
      table+=("$(printf '%-5s %-4s %3d MB %6d kbit/s  %+7.2f %%  %+7.2f %%' "$codec" "$container" "$mb" "$rate" \
        "$(awk -v x="$ours" 'BEGIN { print (x - 1) * 100 }')" "$(awk -v x="$theirs" 'BEGIN { print (x - 1) * 100 }')")")
    fi
  done
done
if ((${#table[@]})); then
  echo
  echo "The video stream against the bitrate asked, on the job's own frames:"
  echo "codec cont. target   bitrate   the job's  FFmpeg's libxvid"
  printf '%s\n' "${table[@]}"
fi
