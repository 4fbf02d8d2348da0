#!/usr/bin/env bash
# Starts a throwaway PostgreSQL cluster on a free port of 127.0.0.1 in a temporary folder.
#   pg-throwaway.sh start   prints shell lines that export QUORVANE_TEST_PG* and QUORVANE_PG_DIR
#   pg-throwaway.sh stop DIR
# PostgreSQL refuses to run as root, so under root the cluster belongs to the postgres user.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "pg-throwaway: PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  local port
  for port in $(seq 55432 55632); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return 0; fi
  done
  return 1
}

case "${1:-}" in
  start)
    dir=$(mktemp -d /tmp/quorvane-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    port=$(free_port) || { echo "pg-throwaway: no free port" >&2; exit 1; }
    as_owner "$bindir/initdb" -D "$dir/data" -E UTF8 --locale=C.UTF-8 -U postgres --auth=trust >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    # The test superuser needs no password; every other login (an account's role, the
    # lobby) proves its password by SCRAM, as on a team's server.
    printf '%s\n' 'local all postgres trust' 'local all all scram-sha-256' \
      'host all postgres 127.0.0.1/32 trust' 'host all postgres ::1/128 trust' \
      'host all all 127.0.0.1/32 scram-sha-256' 'host all all ::1/128 scram-sha-256' \
      | as_owner tee "$dir/data/pg_hba.conf" >/dev/null
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories='$dir' -c fsync=off" start >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    echo "export QUORVANE_PG_DIR='$dir'"
    echo "export QUORVANE_TEST_PGHOST=127.0.0.1"
    echo "export QUORVANE_TEST_PGPORT=$port"
    echo "export QUORVANE_TEST_PGUSER=postgres"
    ;;
  stop)
    dir="${2:?directory}"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start | stop DIR" >&2
    exit 2
    ;;
esac
