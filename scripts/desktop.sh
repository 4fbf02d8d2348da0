# A virtual screen with the jwm window manager, whose panel has a notification area, for the
# scripts that drive the real program and for the tests that need a desktop. Sourced, it gives:
#   desktop_require [TOOL...]          exits, saying which is missing, unless Xvfb, jwm and the
#                                      tools named are installed
#   desktop_home NAME                  makes a home of its own, /tmp/quorvane-NAME.XXXXXX, and
#                                      enters it (its path in $work): the settings, Config.ini
#                                      and account of the program run there stay out of the user's
#   desktop_start FIRST LAST SIZE      starts Xvfb with one screen of SIZE (1600x1000x24) on the
#                                      first free display from :FIRST to :LAST, and jwm on it,
#                                      and points Qt at it
#   desktop_stop                       stops jwm and Xvfb, waits for every child and removes
#                                      the home
#   desktop_window CAPTION SECONDS     prints the id of the visible window captioned exactly
#                                      CAPTION, looked for every 20 ms up to SECONDS
# Complaints start with the name of the script that sourced it. Each caller keeps a range
# of displays of its own, so that a test and a script running side by side never take the
# same one.

desktop_name=$(basename "$0" .sh)
desktop_xvfb="" desktop_jwm="" desktop_home_dir=""

desktop_require() {
  local tool
  for tool in Xvfb jwm "$@"; do
    command -v "$tool" >/dev/null || { echo "$desktop_name: $tool is needed (scripts/install-deps.sh)" >&2; exit 1; }
  done
}

desktop_home() {
  work=$(mktemp -d "/tmp/quorvane-$1.XXXXXX")
  desktop_home_dir=$work
  mkdir -m 700 "$work/run"
  export HOME="$work" XDG_RUNTIME_DIR="$work/run"
  cd "$work"
}

desktop_start() {
  local display="" n
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "$desktop_name: no free display" >&2; exit 1; }
  Xvfb "$display" -screen 0 "$3" -nolisten tcp >/dev/null 2>&1 &
  desktop_xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
  export DISPLAY="$display" QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  jwm >/dev/null 2>&1 &
  desktop_jwm=$!
}

desktop_stop() {
  local pid
  for pid in $desktop_jwm $desktop_xvfb; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -z "$desktop_home_dir" ] || rm -rf "$desktop_home_dir"
}

desktop_window() {
  local id
  for _ in $(seq $(($2 * 50))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.02
  done
  echo "$desktop_name: no window '$1' appeared" >&2
  return 1
}
