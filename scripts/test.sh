#!/usr/bin/env bash
# Installs what Quorvane needs, builds it in a fresh folder, starts a throwaway PostgreSQL
# server for the store tests and a throwaway primary with its standby for the failover tests,
# and runs every test. Both are stopped whatever happens.
#   test.sh [extra cmake arguments...]   e.g. test.sh -DQUORVANE_SANITIZE=ON
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build=$(mktemp -d /tmp/quorvane-build.XXXXXX)
pg_dir=""
cluster_dir=""
cleanup() {
  [ -n "$pg_dir" ] && bash "$root/scripts/pg-throwaway.sh" stop "$pg_dir"
  [ -n "$cluster_dir" ] && bash "$root/scripts/pg-throwaway-cluster.sh" stop "$cluster_dir"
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
pg_passfile=$PGPASSFILE

# The failover tests run against a primary and its standby that pg_auto_failover keeps.
if ! cluster_env=$(bash "$root/scripts/pg-throwaway-cluster.sh" start); then
  echo "test.sh: the throwaway two-machine server could not be started; the failover tests need it" >&2
  exit 1
fi
eval "$cluster_env"
cluster_dir=$QUORVANE_CLUSTER_DIR
# Both passfiles' lines, for whichever server a test reaches; the cluster's name its ports.
cat "$PGPASSFILE" "$pg_passfile" >"$cluster_dir/pgpass-both"
chmod 600 "$cluster_dir/pgpass-both"
export PGPASSFILE="$cluster_dir/pgpass-both"

cd "$build"
ctest --output-on-failure -j2
