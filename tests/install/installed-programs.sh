#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed
# zolta-cli from an unrelated folder, with a private home and nothing of
# the build on PATH: its version, and an analysis of a sound that it then
# reads back. Checks that every installed piece lands under the prefix, and
# that the desktop program finds its installed user guide (PROBE, copied
# beside it, looks as it does). With python, the Python module too:
# Debian's python3 imports it from the installed tree and analyses the
# sound with it. With vamp, it checks the Vamp plugin's files and runs the
# installed plugin from the prefix's Vamp folder; with vamp-files it only
# checks the files (a sanitized plugin cannot load in a plain host).
# Usage: installed-programs.sh BUILD_DIR SOUND VERSION gui|nogui PROBE python|nopython vamp|vamp-files|novamp
set -euo pipefail
build=$1 sound=$2 version=$3 gui=$4 probe=$5 python=${6:-nopython} vamp=${7:-novamp}

root=$(mktemp -d "${TMPDIR:-/tmp}/zolta-install-XXXXXX")
trap 'rm -rf "$root"' EXIT
DESTDIR="$root/stage" cmake --install "$build" --prefix /usr >"$root/install.log"
prefix=$root/stage/usr

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

extra=$(find "$root/stage" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$extra" ] || fail "installed outside the prefix: $extra"

expected=(bin/zolta-cli share/bash-completion/completions/zolta-cli share/doc/zolta/README.md)
if [ "$gui" = gui ]; then
  expected+=(bin/zolta share/applications/zolta.desktop share/mime/packages/zolta.xml
    share/icons/hicolor/scalable/apps/zolta.svg share/zolta/help/index.html)
  for size in 16 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/zolta.png"); done
fi
[ "$vamp" != novamp ] && expected+=(lib/vamp/zolta-vamp.so lib/vamp/zolta-vamp.cat lib/vamp/zolta-vamp.n3)
for file in "${expected[@]}"; do [ -f "$prefix/$file" ] || fail "not installed: $file"; done
[ -d "$prefix/share/zolta" ] || fail "no data folder share/zolta"
[ -x "$prefix/bin/zolta-cli" ] || fail "zolta-cli is not executable"

pages=(zolta-cli)
[ "$gui" = gui ] && pages+=(zolta)
for page in "${pages[@]}"; do
  man=$(find "$prefix/share/man/man1" -name "$page.1*" | head -n1)
  [ -n "$man" ] || fail "no manual page $page(1)"
  text=$(if [[ $man == *.gz ]]; then gzip -dc "$man"; else cat "$man"; fi | groff -man -Tascii -P-c -P-b -P-u 2>&1)
  grep -q "^NAME" <<<"$text" || fail "$page(1) does not render"
  grep -q "$version" <<<"$text" || fail "$page(1) does not carry the version $version"
done

bash -c 'source "$1" && complete -p zolta-cli' bash \
  "$prefix/share/bash-completion/completions/zolta-cli" >/dev/null || fail "the completion does not register"

mkdir -p "$root/work" "$root/home"
cd "$root/work"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_DATA_HOME=$root/home/.local/share
export PATH=/usr/bin:/bin
out=$("$prefix/bin/zolta-cli" --version)
[ "$out" = "zolta-cli $version" ] || fail "--version printed '$out'"
"$prefix/bin/zolta-cli" analyze "$sound" -o analysis.sdif 2>"$root/analyze.err" ||
  fail "analyze failed: $(cat "$root/analyze.err")"
info=$("$prefix/bin/zolta-cli" info analysis.sdif)
grep -Eq "Total partials: [1-9]" <<<"$info" || fail "info found no partials: $info"
[ -f "$XDG_CONFIG_HOME/zolta/zolta.conf" ] || fail "no preference file under XDG_CONFIG_HOME"
if [ "$gui" = gui ]; then
  guide=$prefix/share/zolta/help/index.html
  grep -q 'A first session with <code>zolta</code>' "$guide" || fail "the installed guide lacks the first session"
  grep -q 'The mouse tools' "$guide" || fail "the installed guide lacks the mouse tools"
  cp "$probe" "$prefix/bin/data-file-probe"
  found=$(env -u ZOLTA_DATA_DIR XDG_DATA_DIRS="$root/none" "$prefix/bin/data-file-probe" help/index.html) ||
    fail "an installed program does not find help/index.html"
  rm "$prefix/bin/data-file-probe"
  [ "$found" = "$(realpath "$guide")" ] || fail "the installed program finds the guide at $found, not $guide"
fi
if [ "$python" = python ]; then
  package=$(find "$prefix/lib" -path '*/dist-packages/zolta' -type d | head -n1)
  [ -n "$package" ] || fail "the Python module is not installed under $prefix/lib/python3*/dist-packages"
  [ -f "$package/__init__.py" ] && compgen -G "$package/_zolta*.so" >/dev/null ||
    fail "the Python package lacks __init__.py or _zolta"
  out=$(PYTHONPATH=$(dirname "$package") /usr/bin/python3 -c '
import sys, zolta
assert zolta.__file__.startswith(sys.argv[1]), zolta.__file__
print(zolta.__version__, len(zolta.analyze(sys.argv[2])))' "$prefix" "$sound" 2>&1) || fail "import zolta: $out"
  [[ $out == "$version "[1-9]* ]] || fail "the installed module printed '$out'"
fi
if [ "$vamp" = vamp ] && command -v vamp-simple-host >/dev/null; then
  ids=$(VAMP_PATH=$prefix/lib/vamp vamp-simple-host --list-ids)
  [ "$ids" = "vamp:zolta-vamp:zolta-partials" ] || fail "a Vamp host lists '$ids' in the installed folder"
  VAMP_PATH=$prefix/lib/vamp vamp-simple-host zolta-vamp:zolta-partials:partials "$sound" -o partials.txt \
    >/dev/null 2>"$root/vamp.err" || fail "the installed plugin failed: $(cat "$root/vamp.err")"
  [ -s partials.txt ] || fail "the installed plugin found no partials"
fi
echo "installed zolta-cli $version ran from $prefix"
