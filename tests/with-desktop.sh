#!/usr/bin/env bash
# Runs a test program on a real X desktop: a virtual screen with the jwm window manager,
# whose panel has a notification area. What offscreen cannot show (the tray, the close box,
# the last window closing) is tested this way.
#   with-desktop.sh PROGRAM [ARGS...]
set -euo pipefail
command -v Xvfb >/dev/null && command -v jwm >/dev/null || { echo "with-desktop: Xvfb and jwm are needed" >&2; exit 1; }

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "with-desktop: no free display" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
jwm_pid=""
cleanup() {
  [ -n "$jwm_pid" ] && kill "$jwm_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done

export DISPLAY="$display"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
jwm >/dev/null 2>&1 &
jwm_pid=$!
"$@"
