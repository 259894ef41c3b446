# Shared pieces of the benchmarks, sourced by each bench/*.sh.
# Each benchmark prints its figures and the ratio against its peer measured in
# the same run; none of them is a test.

# bench_setup <dist folder>: sets $dist and a scratch folder $work removed on exit.
bench_setup() {
  dist=$(cd "${1:?usage: $0 <dist folder> [...]}" && pwd)
  work=$(mktemp -d "${TMPDIR:-/tmp}/tolvana-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  export XDG_CACHE_HOME="$work/cache"
}

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
smaller() { awk -v a="${1:-1e9}" -v b="$2" 'BEGIN { print (b < a) ? b : a }'; }

# best_of <rounds> <command...>: runs the command that many times and prints
# the shortest wall time in seconds; the command's output goes to $work/run.log.
best_of() {
  local rounds=$1 best= start t
  shift
  for ((r = 0; r < rounds; r++)); do
    start=$(now)
    "$@" > "$work/run.log" 2>&1 || { cat "$work/run.log" >&2; return 1; }
    t=$(elapsed "$start" "$(now)")
    best=$(smaller "$best" "$t")
  done
  echo "$best"
}

# ratio <label> <ours> <peer> <goal>: one line with both times and their ratio.
ratio() {
  awk -v l="$1" -v a="$2" -v b="$3" -v g="$4" 'BEGIN {
    printf "%s: ours %.2fs, peer %.2fs, ratio %.3f (goal <= %s)\n", l, a, b, a / b, g }'
}

# make_letterboxed_720p <file> <seconds> [grain]: a 25 fps 1280x720 H.264 clip,
# a moving test pattern inside black bars (1280x544 picture), optionally with
# moving grain, and a sine tone.
make_letterboxed_720p() {
  local out=$1 seconds=$2 grain=${3:-0} vf="pad=1280:720:0:88:black"
  ((grain > 0)) && vf="noise=alls=$grain:allf=t+u,$vf"
  ff -f lavfi -i "testsrc2=size=1280x544:rate=25:duration=$seconds" \
     -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
     -vf "$vf" -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 16 -g 50 \
     -c:a aac -b:a 128k -shortest "$out"
}
