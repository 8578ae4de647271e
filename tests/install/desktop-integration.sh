#!/usr/bin/env bash
# The installed desktop entry passes desktop-file-validate and names the
# installed program and icon; the installed file types let the shared MIME
# database tell ZOLTA's files apart by their content alone (copies without
# a telling name) and by their extension.
# Usage: desktop-integration.sh BUILD_DIR CORPUS_DIR ZOLTA_CLI
set -euo pipefail
build=$1 corpus=$2 cli=$3

root=$(mktemp -d "${TMPDIR:-/tmp}/zolta-desktop-XXXXXX")
trap 'rm -rf "$root"' EXIT
DESTDIR="$root/stage" cmake --install "$build" --prefix /usr >/dev/null
share=$root/stage/usr/share
export HOME=$root

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

desktop=$share/applications/zolta.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects zolta.desktop"
grep -qx 'Exec=zolta %F' "$desktop" || fail "the launcher does not open files with zolta"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no installed icon named $icon"

update-mime-database "$share/mime" 2>/dev/null
# Every file type the launcher offers to open is one the database knows.
IFS=';' read -ra types <<<"$(sed -n 's/^MimeType=//p' "$desktop")"
for type in "${types[@]}"; do
  [ -f "$share/mime/$type.xml" ] || [ -f "/usr/share/mime/$type.xml" ] || fail "unknown file type $type"
done

files=$root/files
mkdir "$files"
cp "$corpus/SDIF/fall.sdif" "$files/sdif-content"
cp "$corpus/ats-cuda/cl.ats" "$files/ats-content"
cp "$corpus/csound-utils/pluck_A2_F1.ats" "$files/ats-content-2"
"$cli" convert "$corpus/CNMAT-Externs/bass.sdif" -o "$files/partials-content" --format text-partials >/dev/null
"$cli" convert "$corpus/CNMAT-Externs/bass.sdif" -o "$files/frames-content" --format text-frames >/dev/null
printf '\x01\x02' >"$files/named.sdif"
printf '\x01\x02' >"$files/named.ats"
printf '0, 1 2 3;\n' >"$files/named.coll"
printf 'just words\n' >"$files/plain-content"

check() {
  local got
  got=$(XDG_DATA_DIRS="$share:/usr/share" gio info -a standard::content-type "$files/$1" |
    sed -n 's/.*standard::content-type: //p')
  [ "$got" = "$2" ] || fail "$1 is taken for $got, not $2"
}
check sdif-content application/x-sdif
check ats-content application/x-ats
check ats-content-2 application/x-ats
check partials-content text/x-par-text-partials
check frames-content text/x-par-text-frames
check named.sdif application/x-sdif
check named.ats application/x-ats
check named.coll text/x-coll
check plain-content text/plain
echo "desktop entry valid; file types recognised"
