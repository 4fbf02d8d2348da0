#!/usr/bin/env bash
# Starts a throwaway high-availability PostgreSQL team server on loopback: a pg_auto_failover
# monitor and two nodes (a primary and its synchronous standby), each on a free port of
# 127.0.0.1, in a temporary folder.
#   pg-throwaway-cluster.sh start          prints shell lines that export QUORVANE_TEST_CLUSTER*,
#                                          PGPASSFILE and QUORVANE_CLUSTER_DIR
#   pg-throwaway-cluster.sh stop DIR
#   pg-throwaway-cluster.sh primary DIR    prints the node that is primary now (node1 or node2)
#   pg-throwaway-cluster.sh kill DIR NODE  kills NODE as a machine dies: its pg_autoctl, its
#                                          postmaster and every backend at once by SIGKILL
#   pg-throwaway-cluster.sh revive DIR NODE  starts a killed node again; it rejoins as the
#                                          monitor tells it
#   pg-throwaway-cluster.sh wait-healthy DIR [SECONDS]  waits for a primary and a synchronous
#                                          standby, both as the monitor assigned them
# pg_autoctl refuses to run as root, so under root the cluster belongs to the postgres user.
#
# As the single throwaway server (pg-throwaway.sh): only the user who started it gets in, by
# SCRAM over TLS with a certificate (for 127.0.0.1 and localhost) from a CA made here; the
# sockets lie in a folder of mode 0700. The monitor and the nodes reach one another by TLS
# verified against the same CA. The monitor gives up on a silent primary after seconds
# rather than pg_auto_failover's default half minute, so that a test sees a failover soon.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "pg-throwaway-cluster: PostgreSQL server binaries not found" >&2; exit 1; }
command -v pg_autoctl >/dev/null || { echo "pg-throwaway-cluster: pg_autoctl not found (pg-auto-failover-cli)" >&2; exit 1; }
command -v openssl >/dev/null || { echo "pg-throwaway-cluster: openssl not found" >&2; exit 1; }

owner_env() {
  local dir=$1
  echo "XDG_CONFIG_HOME=$dir/config" "XDG_DATA_HOME=$dir/share" "XDG_RUNTIME_DIR=$dir/run" \
    "PGHOST=$dir/socket" "PATH=$bindir:/usr/bin:/bin"
}

as_owner() {
  local dir=$1
  shift
  # shellcheck disable=SC2046
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- env $(owner_env "$dir") "$@"
  else
    env $(owner_env "$dir") "$@"
  fi
}

. "$(dirname "$0")/throwaway-common.sh"

# Free ports, one per server, none handed out twice.
free_ports() {
  local count=$1 port found=0
  for port in $(seq 56432 56832); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      found=$((found + 1))
      [ "$found" -eq "$count" ] && return 0
    fi
  done
  return 1
}


tls_options() {
  local tls=$1
  echo --ssl-ca-file "$tls/ca.crt" --server-cert "$tls/server.crt" --server-key "$tls/server.key" --ssl-mode verify-full
}

# pg_autoctl runs each server under its own supervisor, in a session of its own detached
# from this shell: nothing of it holds the caller's output open.
run_node() {
  local dir=$1 name=$2
  as_owner "$dir" setsid -f pg_autoctl run --pgdata "$dir/$name" >>"$dir/$name.log" 2>&1 </dev/null
}

monitor_sql() {
  local dir=$1 sql=$2
  as_owner "$dir" psql -X -q -At -p "$(cat "$dir/monitor.port")" -d pg_auto_failover -c "$sql"
}

wait_healthy() {
  local dir=$1 seconds=${2:-120} i
  for i in $(seq 1 $((seconds * 2))); do
    # A node's last report stays after it died: each must have reported since the last kill.
    local since
    since=$(cat "$dir/killed-at" 2>/dev/null || echo 0)
    if [ "$(monitor_sql "$dir" "SELECT count(*) FROM pgautofailover.node WHERE reportedstate = goalstate \
          AND reportedstate IN ('primary', 'secondary') AND health = 1 \
          AND reporttime > greatest(to_timestamp($since), now() - interval '3 seconds')" 2>/dev/null || true)" = 2 ] &&
      [ "$(monitor_sql "$dir" "SELECT count(*) FROM pgautofailover.node WHERE reportedstate = 'primary'" \
          2>/dev/null || true)" = 1 ]; then
      return 0
    fi
    sleep 0.5
  done
  echo "pg-throwaway-cluster: no primary with its standby after ${seconds} s" >&2
  as_owner "$dir" pg_autoctl show state --pgdata "$dir/monitor" >&2 || true
  return 1
}

primary_of() {
  local dir=$1
  monitor_sql "$dir" "SELECT nodename FROM pgautofailover.node WHERE reportedstate IN ('primary', 'wait_primary', 'single') \
    AND goalstate IN ('primary', 'wait_primary', 'single') ORDER BY nodeid LIMIT 1"
}

# The processes of one server: its pg_autoctl runs in a session of its own (setsid), with
# its services and its postmaster; the postmaster's children (backends, the WAL sender)
# each make a session of their own.
node_pids() {
  local dir=$1 name=$2 sid pid
  for sid in $(pgrep -f "^pg_autoctl run --pgdata $dir/$name\$" || true); do
    for pid in $(ps -eo pid=,sid= | awk -v sid="$sid" '$2 == sid { print $1 }'); do
      echo "$pid"
      pgrep -P "$pid" || true
    done
  done
  return 0
}

# A data folder made here rather than by pg_autoctl, so that its socket lies in the folder of
# mode 0700 and its client rules are these from the start.
init_data() {
  local dir=$1 name=$2
  shift 2
  as_owner "$dir" initdb -D "$dir/$name" -E UTF8 --locale=C.UTF-8 -U postgres --auth=trust >"$dir/initdb-$name.log" 2>&1 \
    || { cat "$dir/initdb-$name.log" >&2; return 1; }
  printf '%s\n' "$@" | as_owner "$dir" tee "$dir/$name/pg_hba.conf" >/dev/null
  printf "unix_socket_directories = '%s'\n" "$dir/socket" | as_owner "$dir" tee -a "$dir/$name/postgresql.conf" >/dev/null
}

stop_all() {
  local dir=$1 name pid
  for name in node1 node2 monitor; do
    [ -d "$dir/$name" ] || continue
    as_owner "$dir" pg_autoctl stop --pgdata "$dir/$name" --immediate >/dev/null 2>&1 || true
  done
  sleep 1
  for name in node1 node2 monitor; do
    for pid in $(node_pids "$dir" "$name"); do kill -9 "$pid" 2>/dev/null || true; done
  done
}

start() {
  local password ports monitor_port port1 port2 tls
  dir=$(mktemp -d /tmp/quorvane-cluster.XXXXXX)
  chmod 711 "$dir"
  # pg_autoctl makes and replaces the data folders beside one another.
  give_owner "$dir"
  # Whatever fails from here on, nothing stays running nor on disk.
  started=""
  trap '[ -n "$started" ] || { stop_all "$dir"; rm -rf "$dir"; }' EXIT
  make_certificates "$dir/tls"
  tls=$(tls_options "$dir/tls")
  password=$(openssl rand -hex 24)
  ports=$(free_ports 3) || { echo "pg-throwaway-cluster: no free ports" >&2; exit 1; }
  read -r monitor_port port1 port2 <<<"$(echo $ports)"
  # Lines for these ports only, so that the passfile can be read beside another server's.
  (umask 077; for port in $port1 $port2; do
    printf '%s:%s:*:postgres:%s\n' 127.0.0.1 "$port" "$password" localhost "$port" "$password"
  done >"$dir/pgpass")
  local made="$dir/socket $dir/config $dir/share $dir/run $dir/monitor $dir/node1"
  # shellcheck disable=SC2086
  mkdir -m 700 $made
  # shellcheck disable=SC2086
  give_owner $made
  echo "$monitor_port" >"$dir/monitor.port"

  init_data "$dir" monitor 'local all all trust' 'hostssl pg_auto_failover autoctl_node 127.0.0.1/32 trust'
  # pg_autoctl's own users (the monitor's health checks, replication and pg_rewind) come in
  # unasked from loopback; every other login proves a password by SCRAM over TLS. The
  # standby copies the first node's rules with its data.
  init_data "$dir" node1 'local all all trust' 'hostssl all pgautofailover_monitor 127.0.0.1/32 trust' \
    'hostssl all pgautofailover_replicator 127.0.0.1/32 trust' \
    'hostssl replication pgautofailover_replicator 127.0.0.1/32 trust' \
    'hostssl all all 127.0.0.1/32 scram-sha-256'
  # shellcheck disable=SC2086
  as_owner "$dir" pg_autoctl create monitor --pgdata "$dir/monitor" --pgport "$monitor_port" \
    --hostname 127.0.0.1 --skip-pg-hba $tls >"$dir/create-monitor.log" 2>&1 \
    || { cat "$dir/create-monitor.log" >&2; false; }
  as_owner "$dir" pg_autoctl config set --pgdata "$dir/monitor" postgresql.listen_addresses 127.0.0.1 >/dev/null
  run_node "$dir" monitor
  local i
  for i in $(seq 1 120); do monitor_sql "$dir" "SELECT 1" >/dev/null 2>&1 && break; sleep 0.5; done
  # Seconds, not pg_auto_failover's defaults: a silent primary is unhealthy after 3 s and
  # the standby takes over 3 s later.
  monitor_sql "$dir" "ALTER SYSTEM SET pgautofailover.health_check_period = 1000" >/dev/null
  monitor_sql "$dir" "ALTER SYSTEM SET pgautofailover.health_check_timeout = 1000" >/dev/null
  monitor_sql "$dir" "ALTER SYSTEM SET pgautofailover.health_check_max_retries = 1" >/dev/null
  monitor_sql "$dir" "ALTER SYSTEM SET pgautofailover.health_check_retry_delay = 500" >/dev/null
  monitor_sql "$dir" "ALTER SYSTEM SET pgautofailover.node_considered_unhealthy_timeout = 3000" >/dev/null
  monitor_sql "$dir" "ALTER SYSTEM SET pgautofailover.primary_demote_timeout = 3000" >/dev/null
  monitor_sql "$dir" "SELECT pg_reload_conf()" >/dev/null
  local monitor_uri="postgres://autoctl_node@127.0.0.1:$monitor_port/pg_auto_failover?sslmode=verify-full&sslrootcert=$dir/tls/ca.crt"

  local name port
  for name in node1 node2; do
    port=$port1
    [ "$name" = node2 ] && port=$port2
    # shellcheck disable=SC2086
    as_owner "$dir" pg_autoctl create postgres --pgdata "$dir/$name" --pgport "$port" --listen 127.0.0.1 \
      --hostname 127.0.0.1 --name "$name" --skip-pg-hba --monitor "$monitor_uri" $tls \
      >"$dir/create-$name.log" 2>&1 || { cat "$dir/create-$name.log" >&2; false; }
    # A primary cut off from the monitor and its standby steps down before the standby is
    # promoted: the partition timeout stays below the monitor's demote timeout.
    as_owner "$dir" pg_autoctl config set --pgdata "$dir/$name" timeout.network_partition_timeout 2 >/dev/null
    if [ "$name" = node1 ]; then
      run_node "$dir" node1
      for i in $(seq 1 120); do
        as_owner "$dir" psql -X -q -At -p "$port1" -d postgres -c "SELECT 1" >/dev/null 2>&1 && break
        sleep 0.5
      done
      # A commit waits until the standby has applied it, not only stored it: a role or a
      # database made a moment ago is there whichever node a client reaches first. The
      # standby copies the setting with the data.
      as_owner "$dir" psql -X -q -p "$port1" -d postgres -c "ALTER SYSTEM SET synchronous_commit = 'remote_apply'" \
        -c "SELECT pg_reload_conf()" >/dev/null
      # The server logs no statements: the password does not reach its log.
      as_owner "$dir" psql -X -q -p "$port1" -d postgres -c "ALTER ROLE postgres PASSWORD '$password'" >/dev/null
    else
      run_node "$dir" node2
    fi
  done
  wait_healthy "$dir" 180
  started=yes
  echo "export QUORVANE_CLUSTER_DIR='$dir'"
  echo "export QUORVANE_TEST_CLUSTER_SERVER='127.0.0.1:$port1,127.0.0.1:$port2'"
  echo "export QUORVANE_TEST_CLUSTER_USER=postgres"
  echo "export QUORVANE_TEST_CLUSTER_SSLROOTCERT='$dir/tls/ca.crt'"
  echo "export QUORVANE_TEST_CLUSTER_SCRIPT='$(cd "$(dirname "$0")" && pwd)/$(basename "$0")'"
  echo "export PGPASSFILE='$dir/pgpass'"
}

case "${1:-}" in
  start) start ;;
  stop)
    dir="${2:?directory}"
    stop_all "$dir"
    rm -rf "$dir"
    ;;
  primary) primary_of "${2:?directory}" ;;
  kill)
    dir="${2:?directory}"
    name="${3:?node}"
    pids=$(node_pids "$dir" "$name")
    [ -n "$pids" ] || { echo "pg-throwaway-cluster: $name is not running" >&2; exit 1; }
    date +%s.%N >"$dir/killed-at"
    # shellcheck disable=SC2086
    kill -9 $pids 2>/dev/null || true
    # Gone for good before anything starts it again: a pg_autoctl not yet reaped would
    # still own its pidfile.
    for i in $(seq 1 100); do
      alive=""
      for pid in $pids; do
        state=$(ps -o stat= -p "$pid" 2>/dev/null || true)
        [ -n "$state" ] && [ "${state#Z}" = "$state" ] && alive=yes
      done
      [ -z "$alive" ] && break
      sleep 0.1
    done
    ;;
  revive) run_node "${2:?directory}" "${3:?node}" ;;
  wait-healthy) wait_healthy "${2:?directory}" "${3:-120}" ;;
  *)
    echo "usage: $0 start | stop DIR | primary DIR | kill DIR NODE | revive DIR NODE | wait-healthy DIR [SECONDS]" >&2
    exit 2
    ;;
esac
