#!/usr/bin/env bash
# Installs what Quorvane needs, builds it in a fresh folder, starts a throwaway PostgreSQL
# server for the store tests and runs every test. The server is stopped whatever happens.
#   test.sh [extra cmake arguments...]   e.g. test.sh -DQUORVANE_SANITIZE=ON
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build=$(mktemp -d /tmp/quorvane-build.XXXXXX)
pg_dir=""
cleanup() {
  [ -n "$pg_dir" ] && bash "$root/scripts/pg-throwaway.sh" stop "$pg_dir"
  rm -rf "$build"
}
trap cleanup EXIT

bash "$root/scripts/build.sh" "$build" "$@"

if ! pg_env=$(bash "$root/scripts/pg-throwaway.sh" start); then
  echo "test.sh: PostgreSQL could not be started; the store tests need it" >&2
  exit 1
fi
eval "$pg_env"
pg_dir=$QUORVANE_PG_DIR

cd "$build"
ctest --output-on-failure -j2
