#!/bin/bash
# The phase vocoder's analysis saved as an SDIF document, as a whole job
# from the command line, beside Csound's pvanal on the same sound with the
# same FFT size and hop: runs alternated, each writing a new file (the old
# one removed beforehand, outside the timing), and the medians of wall,
# user and system seconds.
#
#   bench/pvoc-peer.sh ZOLTA-CLI SOUND [RUNS] [FFT] [HOP]
#
# SOUND: e.g. the benchmarks' noisy tone, kept by
#   ZOLTA_BENCH_SOUNDS=/tmp/sounds build-rel/bench/bench_analysis --benchmark_filter=PVOCAnalysisAndSave
# (then /tmp/sounds/noisy60.wav). RUNS defaults to 7, FFT to 2048, HOP to FFT/4.
set -eu
cli=$1
sound=$2
runs=${3:-7}
fft=${4:-2048}
hop=${5:-$((fft / 4))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timed() { # label command...: appends "wall user system" in seconds to $work/label
  local label=$1
  shift
  local TIMEFORMAT='%3R %3U %3S'
  { time "$@" >/dev/null 2>&1; } 2>>"$work/$label"
}

for ((i = 0; i < runs; ++i)); do
  rm -f "$work/out.sdif" "$work/out.pvx"
  timed zolta "$cli" analyze "$sound" -o "$work/out.sdif" --pvoc --window "$fft" --hop "$hop"
  rm -f "$work/out.sdif" "$work/out.pvx"
  timed pvanal pvanal -n "$fft" -h "$hop" "$sound" "$work/out.pvx"
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-8s %8s %8s %8s %8s\n" job wall user system cpu
for label in zolta pvanal; do
  wall=$(cut -d' ' -f1 "$work/$label" | median)
  user=$(cut -d' ' -f2 "$work/$label" | median)
  system=$(cut -d' ' -f3 "$work/$label" | median)
  cpu=$(awk '{ print $2 + $3 }' "$work/$label" | median)
  printf "%-8s %8.3f %8.3f %8.3f %8.3f\n" $label "$wall" "$user" "$system" "$cpu"
done
