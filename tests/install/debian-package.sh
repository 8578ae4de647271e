#!/usr/bin/env bash
# Builds the Debian package from the build folder with CPack into a
# temporary folder and checks it: its name and version, that its Depends
# name the package of every shared library the programs link directly
# (what dpkg-shlibdeps is there for), and that it carries the programs and
# desktop files but no cache a package manager's trigger would build, and
# that the desktop program of the unpacked package finds its user guide
# (PROBE, copied beside it, looks as it does). When the Python module is
# among the programs, Debian's python3 imports it from the unpacked package.
# A PROGRAM named *.so other than the Python module is a Vamp plugin
# library: it must be in the Vamp folder with its category and description
# files.
# Usage: debian-package.sh BUILD_DIR VERSION PROBE PROGRAM...
set -euo pipefail
build=$1 version=$2 probe=$3
shift 3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

root=$(mktemp -d "${TMPDIR:-/tmp}/zolta-deb-XXXXXX")
trap 'rm -rf "$root"' EXIT
(cd "$build" && cpack -G DEB -B "$root") >"$root/cpack.log" 2>&1 || {
  cat "$root/cpack.log" >&2
  fail "cpack failed"
}
deb=$(find "$root" -maxdepth 1 -name 'zolta_*.deb')
[ -n "$deb" ] || fail "no zolta_*.deb made"

[ "$(dpkg-deb -f "$deb" Package)" = zolta ] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version"-* ]] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# One package name a line, versions and alternatives' bars dropped.
depended=$(sed 's/([^)]*)//g; s/[,|]/\n/g' <<<"$depends" | tr -d ' ')

# The Debian package owning a shared library, whichever of /lib and
# /usr/lib (merged on current systems) dpkg registered it under.
owner() {
  local path real
  real=$(readlink -f "$1")
  for path in "$1" "$real" "/usr$1" "/usr$real" "${1#/usr}" "${real#/usr}"; do
    dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
  done
  return 1
}

for program in "$@"; do
  while read -r lib; do
    # ldd names the dynamic loader (needed by code using thread-local
    # storage) by its path alone: "/lib64/ld-linux-x86-64.so.2 (0x...)".
    path=$(ldd "$program" | awk -v lib="$lib" '
      found { next }
      $1 == lib { print $3; found = 1 }
      substr($1, length($1) - length(lib)) == "/" lib { print $1; found = 1 }')
    [ -n "$path" ] || fail "$program: $lib not found by ldd"
    pkg=$(owner "$path") || fail "no package owns $path"
    grep -qxF "$pkg" <<<"$depended" || fail "$(basename "$program") links $lib from $pkg, which Depends lacks: $depends"
  done < <(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
done

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/zolta-cli ./usr/share/man/man1/zolta-cli.1.gz \
  ./usr/share/bash-completion/completions/zolta-cli; do
  grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done
if grep -q '^./usr/bin/zolta$' <<<"$contents"; then
  for file in ./usr/share/applications/zolta.desktop ./usr/share/mime/packages/zolta.xml \
    ./usr/share/icons/hicolor/scalable/apps/zolta.svg ./usr/share/zolta/help/index.html; do
    grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
  done
  unpacked=$root/unpacked
  dpkg-deb -x "$deb" "$unpacked"
  cp "$probe" "$unpacked/usr/bin/data-file-probe"
  found=$(env -u ZOLTA_DATA_DIR HOME="$root" XDG_DATA_HOME="$root/none" XDG_DATA_DIRS="$root/none" \
    "$unpacked/usr/bin/data-file-probe" help/index.html) || fail "the packaged program does not find help/index.html"
  [ "$found" = "$(realpath "$unpacked/usr/share/zolta/help/index.html")" ] ||
    fail "the packaged program finds the guide at $found"
fi
if grep -q '/_zolta[^/]*\.so$' <<<"$contents"; then
  init=$(grep -E '^\./usr/lib/python3[^/]*/dist-packages/zolta/__init__\.py$' <<<"$contents") ||
    fail "the package lacks the Python module under /usr/lib/python3*/dist-packages"
  for dep in python3 python3-numpy; do grep -qxF "$dep" <<<"$depended" || fail "Depends lacks $dep: $depends"; done
  dpkg-deb -x "$deb" "$root/unpacked"
  site=$root/unpacked/$(dirname "$(dirname "${init#./}")")
  out=$(PYTHONPATH=$site /usr/bin/python3 -c 'import zolta; print(zolta.__file__, zolta.__version__)' 2>&1) ||
    fail "import zolta from the package: $out"
  [[ $out == "$site/zolta/__init__.py $version" ]] || fail "the packaged module printed '$out'"
fi
for program in "$@"; do
  [[ $program == *.so && $(basename "$program") != _zolta* ]] || continue
  name=$(basename "$program" .so)
  for file in ./usr/lib/vamp/$name.so ./usr/lib/vamp/$name.cat ./usr/lib/vamp/$name.n3; do
    grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
  done
done
cache=$(grep -E 'mime/mime\.cache|mimeinfo\.cache|icon-theme\.cache' <<<"$contents" || true)
[ -z "$cache" ] || fail "the package carries caches: $cache"
echo "$(basename "$deb"): Depends: $depends"
