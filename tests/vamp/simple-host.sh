#!/usr/bin/env bash
# Runs the README's vamp-simple-host line, exactly as written there, from a
# folder whose build/vamp is the build's plugin folder and whose sound.wav
# is a corpus sound, and checks its output against zolta-cli analyze on the
# same sound: as many breakpoints, partial for partial. Also checks that
# the library exports nothing but vampGetPluginDescriptor.
# Usage: simple-host.sh README.md PLUGIN_DIR ZOLTA_CLI SOUND
set -euo pipefail
readme=$1 plugins=$2 cli=$3 sound=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

exported=$(nm -D --defined-only "$plugins/zolta-vamp.so" | awk '{ print $3 }')
[ "$exported" = vampGetPluginDescriptor ] || fail "zolta-vamp.so exports more than vampGetPluginDescriptor: $exported"

line=$(grep -m1 -E '^VAMP_PATH=.* vamp-simple-host zolta-vamp:zolta-partials' "$readme") ||
  fail "no 'VAMP_PATH=... vamp-simple-host zolta-vamp:zolta-partials...' line in $readme"
root=$(mktemp -d "${TMPDIR:-/tmp}/zolta-vamp-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/build" "$root/home"
ln -s "$plugins" "$root/build/vamp"
ln -s "$sound" "$root/sound.wav"
cd "$root"
echo "$line"
HOME=$root/home bash -o pipefail -c "$line" >host.log 2>&1 || {
  cat host.log >&2
  fail "the README's line failed"
}
[ -s partials.txt ] || fail "the README's line wrote no partials.txt"

# vamp-simple-host: " TIME, DURATION: FREQUENCY AMPLITUDE PARTIAL" per line.
awk -F'[ :,]+' 'NF { n[$NF]++ } END { for (p in n) print p, n[p] }' partials.txt | sort -n >plugin.counts
HOME=$root/home XDG_CONFIG_HOME=$root/home/.config "$cli" analyze sound.wav -o cli.txt --format text-partials >/dev/null 2>&1 ||
  fail "zolta-cli analyze failed"
# text-partials: after "partials-data", a line "INDEX POINTS START END"
# and a line of the points, for each partial (numbered from 0).
awk 'data && ++row % 2 == 1 { print $1 + 1, $2 } /^partials-data/ { data = 1 }' cli.txt | sort -n >cli.counts
[ -s cli.counts ] || fail "zolta-cli found no partials"
if ! diff -q plugin.counts cli.counts >/dev/null; then
  diff plugin.counts cli.counts | head -n 20 >&2
  fail "the plugin's breakpoints per partial differ from zolta-cli analyze's"
fi
echo "$(wc -l <partials.txt) breakpoints in $(wc -l <cli.counts) partials, as zolta-cli analyze finds"
