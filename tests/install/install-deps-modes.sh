#!/usr/bin/env bash
# scripts/install-deps' two modes, through its --list: building alone asks
# for the compiler and libraries but none of the test and fuzzing tool
# chain; the full mode asks for both. The README's Install section uses the
# build-only mode, scripts/test-all the full one.
# Usage: install-deps-modes.sh SOURCE_DIR
set -euo pipefail
src=$1
deps=$src/scripts/install-deps
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

build=$("$deps" --build-only --list)
full=$("$deps" --list)
has() { grep -qx -- "$2" <<<"$1"; }

for p in build-essential cmake pkg-config libwxgtk3.2-dev libsndfile1-dev portaudio19-dev libfftw3-dev \
  libcli11-dev; do
  has "$build" "$p" || fail "--build-only lacks $p"
done
for p in clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth; do
  has "$build" "$p" && fail "--build-only installs the test tool $p"
  has "$full" "$p" || fail "the full mode lacks $p"
done
while IFS= read -r p; do
  has "$full" "$p" || fail "the full mode lacks $p, which --build-only has"
done <<<"$build"

# A mistyped option installs nothing.
set +e
out=$("$deps" --bulid-only 2>/dev/null)
code=$?
set -e
[ "$code" -eq 2 ] || fail "an unknown option exits with $code, not 2"
[ -z "$out" ] || fail "an unknown option printed: $out"

# The README's Install section builds alone; the full test run installs
# everything.
section=$(sed -n '/^## Install$/,/^## /p' "$src/README.md")
calls=$(grep -E '^scripts/install-deps' <<<"$section" || true)
[ -n "$calls" ] || fail "the README's Install section does not call scripts/install-deps"
while IFS= read -r line; do
  [ -z "$line" ] || [ "$line" = "scripts/install-deps --build-only" ] ||
    fail "the README's Install section runs '$line'"
done <<<"$calls"
grep -qx 'scripts/install-deps' "$src/scripts/test-all" || fail "scripts/test-all does not install everything"

[ "$status" -eq 0 ] && echo "install-deps modes: ok"
exit "$status"
