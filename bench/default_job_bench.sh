#!/usr/bin/env bash
# The whole default job against HandBrakeCLI. Prints its figures; not a test.
#
# Run by hand after a build (as root, or with sudo for apt-get: HandBrakeCLI
# is installed from Debian's package handbrake-cli when it is missing):
#   cmake --build <build> --target bench_default_job
# or directly:
#   bench/default_job_bench.sh <build>/dist [<job writer> [seconds [size MB]]]
#
# A letterboxed 720p clip (bench_common.sh, 31 s and 10 MB unless told) is
# made into a movie by the program's default job with a typed size, run
# headless with "start kill" as a queued job runs: interlace analysis,
# autocrop, AutoResize, x264's two passes, Nero AAC and mkvmerge. HandBrakeCLI
# then does the same job: the same source, automatic crop, x264 two-pass (a
# fast first pass, as ours) at the video bitrate our job chose, AAC at the
# rate of our audio, the picture size of our movie, into MKV. Both wall times,
# their ratio (goal: ours at most 3 times HandBrake's) and both sizes are
# printed, with the time each stage of our job took, read from its log.
# HandBrakeCLI runs at the idle priority (nice 19) that the job gives its
# programs.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
bench_setup "${1:-}"
bench_job_writer "${2:-}"
seconds=${3:-31}
size_mb=${4:-10}

if ! command -v HandBrakeCLI > /dev/null; then
  echo "Installing HandBrakeCLI (Debian package handbrake-cli) ..."
  sudo=
  ((EUID == 0)) || sudo=sudo
  $sudo apt-get install -y -q handbrake-cli > "$work/apt.log" 2>&1 ||
    { $sudo apt-get update -q > /dev/null 2>&1 && $sudo apt-get install -y -q handbrake-cli > "$work/apt.log" 2>&1; } ||
    { cat "$work/apt.log" >&2; echo "HandBrakeCLI could not be installed" >&2; exit 1; }
fi

echo "Making the source ($seconds s of letterboxed 720p) ..."
make_letterboxed_720p "$work/source.mp4" "$seconds"

out="$work/out"
mkdir -p "$out"
"$job_writer" "$dist" "$work/source.mp4" "$out" "$size_mb" "$work/job.ini" > "$work/job-writer.txt" 2>&1 ||
  { cat "$work/job-writer.txt" >&2; exit 1; }
echo "Our default job, $size_mb MB ..."
start=$(now)
run_job "$work/job.ini" > "$work/console.txt" 2>&1 || { tail -n 5 "$work/console.txt" >&2; tr -d '\r' < "$out/source.log" | grep 'FAILED' >&2; exit 1; }
ours=$(elapsed "$start" "$(now)")
movie="$out/source.mkv"
log="$out/source.log"

# The time of each stage of our job: from the line that ends the stage
# before it to the line that ends it.
tr -d '\r' < "$log" | awk '
  function secs(t) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
  function ended(name) { if (!done[name]++) { printf "    %-32s %4d s\n", name, secs($1) - since; since = secs($1) } }
  NR == 1 { since = secs($1) }
  /Number of Frames:/ { ended("audio, source probe, autocrop") }
  /The Movie is declared/ { ended("interlace analysis") }
  /Starting  X264/ { ended("AutoResize sample") }
  /Finished 1. Pass X264/ { ended("x264 first pass") }
  /Only Movie Size:/ { ended("x264 second pass") }
  /Encoding finished:/ { ended("mux, movie check") }
' > "$work/stages.txt"

rate=$(tr -d '\r' < "$log" | grep -o -- '--bitrate [0-9]*' | tail -n 1 | cut -d' ' -f2)
width=$(ffprobe -v error -select_streams v -show_entries stream=width -of csv=p=0 "$movie")
height=$(ffprobe -v error -select_streams v -show_entries stream=height -of csv=p=0 "$movie")
audio_rate=$(ffprobe -v error -select_streams a -show_entries stream=bit_rate -of csv=p=0 "$movie" | head -n 1)
[[ "$audio_rate" =~ ^[0-9]+$ ]] || audio_rate=$(awk -v s="$(stat -c %s "$out"/temp*/audio1.mp4)" -v t="$seconds" \
  'BEGIN { printf "%d", s * 8 / t }')
audio_kbps=$(((audio_rate + 500) / 1000))

echo "HandBrakeCLI, x264 two-pass at $rate kbit/s, AAC at $audio_kbps kbit/s, ${width}x$height ..."
start=$(now)
# At the idle priority our job runs its programs at, so that other work on
# the machine slows both alike.
nice -n 19 HandBrakeCLI -i "$work/source.mp4" -o "$work/handbrake.mkv" -f av_mkv --crop-mode auto -w "$width" -l "$height" \
  -e x264 -b "$rate" -2 -T -E av_aac -B "$audio_kbps" > "$work/handbrake.log" 2>&1 ||
  { tail -n 20 "$work/handbrake.log" >&2; exit 1; }
peer=$(elapsed "$start" "$(now)")

echo "Stages of our job:"
cat "$work/stages.txt"
awk -v a="$(stat -c %s "$movie")" -v b="$(stat -c %s "$work/handbrake.mkv")" -v t="$((size_mb * 1048576))" 'BEGIN {
  printf "sizes: ours %d bytes (%+.2f %% of the target), HandBrake %d bytes (%+.2f %%)\n", a, (a / t - 1) * 100, b, (b / t - 1) * 100 }'
ratio "whole default job, ${seconds} s of 720p, $size_mb MB" "$ours" "$peer" 3.0
