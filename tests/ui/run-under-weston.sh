#!/usr/bin/env bash
# Runs a program under a private headless Wayland compositor (Weston, with
# its debug protocols for the scene graph and screenshots) and stops the
# compositor afterwards. Exits 77, which ctest counts as skipped, when
# Weston is not installed or cannot start here.
set -u

if ! command -v weston >/dev/null; then
  echo "weston is not installed: skipped"
  exit 77
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/zolta-weston.XXXXXX") # mode 0700, as Wayland wants
socket="zolta-test-$$"
weston_pid=""
cleanup() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# No window animations: a screenshot shows every window where it ends up.
cat >"$runtime/weston.ini" <<'INI'
[shell]
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI

XDG_RUNTIME_DIR="$runtime" weston --config="$runtime/weston.ini" --backend=headless-backend.so --use-pixman --width=1280 --height=800 \
  --socket="$socket" --idle-time=0 --debug --log="$runtime/weston.log" </dev/null >/dev/null 2>&1 &
weston_pid=$!

# The socket appears once the compositor accepts clients.
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "weston did not start: skipped"
  tail -n 20 "$runtime/weston.log" 2>/dev/null
  exit 77
fi

env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" GDK_BACKEND=wayland "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "--- weston log"
  tail -n 40 "$runtime/weston.log"
fi
exit "$status"
