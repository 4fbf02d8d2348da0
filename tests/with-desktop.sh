#!/usr/bin/env bash
# Runs a test program on a real X desktop: a virtual screen with the jwm window manager,
# whose panel has a notification area. What offscreen cannot show (the tray, the close box,
# the last window closing) is tested this way.
#   with-desktop.sh PROGRAM [ARGS...]
set -euo pipefail
source "$(dirname "$0")/../scripts/desktop.sh"
desktop_require
trap desktop_stop EXIT
desktop_start 90 140 1280x1024x24
"$@"
