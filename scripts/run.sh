#!/usr/bin/env bash
# Installs what Quorvane needs, builds it and starts it on the configured database
# (the embedded SQLite file when nothing is configured). Arguments go to quorvane.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build"
exec "$root/build/app/quorvane" "$@"
