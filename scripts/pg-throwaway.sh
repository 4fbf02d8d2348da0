#!/usr/bin/env bash
# Starts a throwaway PostgreSQL cluster on a free port of 127.0.0.1 in a temporary folder.
#   pg-throwaway.sh start   prints shell lines that export QUORVANE_TEST_PG*, PGPASSFILE and QUORVANE_PG_DIR
#   pg-throwaway.sh stop DIR
# PostgreSQL refuses to run as root, so under root the cluster belongs to the postgres user.
#
# Only the user who started it gets in: the superuser's password is made here and kept in a
# passfile of mode 0600 that only this user reads (PGPASSFILE), the socket lies in a folder
# of mode 0700, and every TCP login proves a password by SCRAM over TLS. The server's
# certificate (for 127.0.0.1 and localhost) comes from a CA made here, whose certificate
# QUORVANE_TEST_PGSSLROOTCERT names, so the tests connect as a team's client does.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "pg-throwaway: PostgreSQL server binaries not found" >&2; exit 1; }
command -v openssl >/dev/null || { echo "pg-throwaway: openssl not found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

. "$(dirname "$0")/throwaway-common.sh"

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
    chmod 711 "$dir"
    make_certificates "$dir/tls"
    password=$(openssl rand -hex 24)
    port=$(free_port) || { echo "pg-throwaway: no free port" >&2; exit 1; }
    # The passfile stays this user's; initdb reads the password once from a file of the
    # cluster's owner, removed again before the server starts. Any port: the tests reach
    # the server through proxies of their own too.
    (umask 077; printf '%s:*:*:postgres:%s\n' 127.0.0.1 "$password" localhost "$password" "$dir/socket" "$password" \
      >"$dir/pgpass")
    mkdir -m 700 "$dir/socket" "$dir/data"
    # The log keeps DDL, test passwords among it: for this user's eyes only.
    (umask 077; touch "$dir/server.log")
    give_owner "$dir/socket" "$dir/data" "$dir/server.log"
    pwfile=$(mktemp -p "$dir/socket")
    printf '%s\n' "$password" >"$pwfile"
    give_owner "$pwfile"
    as_owner "$bindir/initdb" -D "$dir/data" -E UTF8 --locale=C.UTF-8 -U postgres \
      --auth=scram-sha-256 --pwfile="$pwfile" >"$dir/initdb.log" 2>&1 \
      || { rm -f "$pwfile"; cat "$dir/initdb.log" >&2; exit 1; }
    rm -f "$pwfile"
    # Every login proves its password by SCRAM, over TCP only with TLS. The role
    # plain_password_probe is asked for its password in clear, so that a test can show
    # that the client refuses to send it.
    printf '%s\n' 'local all all scram-sha-256' \
      'hostssl all plain_password_probe 127.0.0.1/32 password' \
      'hostssl all all 127.0.0.1/32 scram-sha-256' 'hostssl all all ::1/128 scram-sha-256' \
      | as_owner tee "$dir/data/pg_hba.conf" >/dev/null
    # log_statement=ddl, as many servers run, lets a test check that no password or
    # verifier reaches the server's log.
    options="-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories='$dir/socket' -c fsync=off"
    options+=" -c ssl=on -c ssl_cert_file='$dir/tls/server.crt' -c ssl_key_file='$dir/tls/server.key'"
    options+=" -c log_statement=ddl"
    # A wrong password costs time, as on a team's server; the tests make many on purpose,
    # so half a second here where a team's server waits seconds.
    options+=" -c shared_preload_libraries=auth_delay -c auth_delay.milliseconds=500"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$options" start >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    echo "export QUORVANE_PG_DIR='$dir'"
    echo "export QUORVANE_TEST_PGHOST=127.0.0.1"
    echo "export QUORVANE_TEST_PGPORT=$port"
    echo "export QUORVANE_TEST_PGUSER=postgres"
    echo "export QUORVANE_TEST_PGSSLROOTCERT='$dir/tls/ca.crt'"
    echo "export PGPASSFILE='$dir/pgpass'"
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
