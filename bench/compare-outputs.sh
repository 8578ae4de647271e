#!/bin/bash
# Runs one zolta-cli over a fixed list of analyses and conversions and
# writes every result into a folder, so that two builds can be compared
# file by file (cmp or diff -r): speed work must leave every partial and
# every written byte as it was.
#
#   bench/compare-outputs.sh OLD-zolta-cli old-out NOISY.wav
#   bench/compare-outputs.sh NEW-zolta-cli new-out NOISY.wav
#   bench/compare-outputs.sh --compare old-out new-out
#
# NOISY.wav: any extra sound to analyse (e.g. the benchmarks' noisy tone).
# The comparison ignores the date that analyses write into the file.
set -u
if [ "$1" = "--compare" ]; then
  status=0
  for f in "$2"/*; do
    g="$3/$(basename "$f")"
    if ! cmp -s <(LC_ALL=C sed -E 's/(Date\t)[A-Za-z0-9_:]+/\1X/' "$f") \
      <(LC_ALL=C sed -E 's/(Date\t)[A-Za-z0-9_:]+/\1X/' "$g"); then
      echo "differs: $(basename "$f")"
      status=1
    fi
  done
  [ $status = 0 ] && echo "all $(ls "$2" | wc -l) files identical"
  exit $status
fi
cli=$1
out=$2
extra=${3:-}
corpus=${ZOLTA_CORPUS:-/work/shared/corpus}
mkdir -p "$out"

analyse() { # name sound options...
  name=$1
  sound=$2
  shift 2
  "$cli" analyze "$sound" -o "$out/$name.sdif" "$@" >/dev/null 2>&1
  echo "analyze $name: $?" >>"$out/status.txt"
}

render() { # name analysis method data-format
  "$cli" synth "$2" -o "$out/$1" --method "$3" --file-format "RAW (header-less)" --data-format "$4" >/dev/null 2>&1
  echo "synth $1: $?" >>"$out/status.txt"
}

convert() { # name input format
  "$cli" convert "$2" -o "$out/$1" --format "$3" >/dev/null 2>&1
  echo "convert $1: $?" >>"$out/status.txt"
}

: >"$out/status.txt"
for s in chord_vibrato_mono_16bit_44k.wav pluck_A2_mono_16bit_44k.wav speech_mono_16bit_44k.wav \
  bell_mono_24bit_44k.aiff saw110_mono_16bit_48k.wav triangle_chord_mono_float32_44k.au; do
  analyse "$s" "$corpus/sounds/$s"
  analyse "$s.reassign" "$corpus/sounds/$s" --reassign
  analyse "$s.pvoc" "$corpus/sounds/$s" --pvoc --window 2048
done
analyse fox "$corpus/csound-manual/fox.wav"
if [ -n "$extra" ]; then
  analyse extra "$extra"
  analyse extra.reassign "$extra" --reassign --end 10
  analyse extra.pvoc "$extra" --pvoc --window 2048
fi

# Every writer, from analyses and from other programs' files.
for f in "$out"/chord_vibrato_mono_16bit_44k.wav.sdif "$out"/speech_mono_16bit_44k.wav.reassign.sdif \
  "$out"/bell_mono_24bit_44k.aiff.pvoc.sdif "$corpus"/loris/blandcello.sdif "$corpus"/SDIF/fall.sdif \
  "$corpus"/CNMAT-Externs/lick5.sdif "$corpus"/csound-utils/speech_F4.ats "$corpus"/ats-cuda/cl.ats \
  "$corpus"/openmusic/africa.trc.sdif; do
  base=$(basename "$f")
  for fmt in sdif rbep 1trc-exact 1trc-resampled text-frames; do
    convert "conv.$base.$fmt" "$f" "$fmt"
  done
done

# The oscillator methods, as samples only (a header-less file: no date in
# it), in float and in 24-bit PCM.
for f in "$out"/chord_vibrato_mono_16bit_44k.wav.sdif "$out"/bell_mono_24bit_44k.aiff.sdif \
  "$corpus"/loris/blandcello.sdif ${extra:+"$out"/extra.sdif}; do
  base=$(basename "$f")
  for method in osc phase; do
    render "synth.$base.$method.f32" "$f" $method "32 bit float"
    render "synth.$base.$method.s24" "$f" $method "24 bit PCM"
  done
done
