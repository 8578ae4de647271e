#!/usr/bin/env bash
# Runs the README's xargs line, exactly as written there, in a folder
# holding sounds/ (one of them with blanks in its name), with zolta-cli on
# PATH, and checks that every sound got its analysis.
# Usage: readme-xargs.sh README.md ZOLTA_CLI_DIR CORPUS_SOUNDS_DIR
set -euo pipefail
readme=$1 bindir=$2 corpus=$3

line=$(grep -m1 -E '^find sounds .*\| *xargs ' "$readme") || {
  echo "FAIL: no 'find sounds ... | xargs' line in $readme" >&2
  exit 1
}
root=$(mktemp -d "${TMPDIR:-/tmp}/zolta-xargs-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/sounds/more" "$root/home"
ln -s "$corpus/pluck_A2_mono_16bit_44k.wav" "$root/sounds/pluck.wav"
ln -s "$corpus/saw110_mono_16bit_48k.wav" "$root/sounds/more/saw 110 Hz.wav"
ln -s "$corpus/chord_vibrato_mono_16bit_44k.wav" "$root/sounds/chord.wav"
ln -s "$corpus/bell_mono_24bit_44k.aiff" "$root/sounds/bell.aiff"

cd "$root"
echo "$line"
HOME=$root/home XDG_CONFIG_HOME=$root/home/.config PATH="$bindir:$PATH" bash -o pipefail -c "$line"

status=0
while IFS= read -r -d '' sound; do
  if ! ls "${sound%.wav}"*.sdif >/dev/null 2>&1; then
    echo "FAIL: no analysis of $sound" >&2
    status=1
  fi
done < <(find sounds -name '*.wav' -print0)
if ls sounds/bell*.sdif >/dev/null 2>&1; then
  echo "FAIL: the line analysed a file that is not a WAV" >&2
  status=1
fi
exit $status
