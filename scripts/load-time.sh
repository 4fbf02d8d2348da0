#!/usr/bin/env bash
# Times the real program loading an account on a virtual screen with the jwm window manager:
# from pressing "安全登录" (Return in the login window) to the box "读取完毕", against the raw
# read of the same rows through the SQLite C API (bench_store's RawSqliteLoadAll) measured in
# the same run, just before each start. Prints each run, the resident memory of the program
# once loaded, and the median ratio of the runs.
#   load-time.sh [BUILD_DIR] [RUNS]   (default: build, 5; it needs quorvane, generate_account
#                                      and bench_store)
#   QUORVANE_BENCH_DB=/tmp/bench.db load-time.sh   reads (or first generates) that database
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
source "$root/scripts/desktop.sh"
desktop_require xdotool
for program in app/quorvane bench/generate_account bench/bench_store; do
  [ -x "$build/$program" ] || { echo "load-time: build $program first" >&2; exit 1; }
done

# At the end, however it comes, the program, the screen and the home go.
app=""
trap '[ -z "$app" ] || kill "$app" 2>/dev/null || true; desktop_stop' EXIT
desktop_home load
db=${QUORVANE_BENCH_DB:-$work/account.db}
if [ ! -e "$db" ]; then
  echo "generating the account (bench / bench123) into $db..."
  "$build/bench/generate_account" --catalog "$db" >/dev/null
fi
export QUORVANE_BENCH_DB="$db"
"$build/app/quorvane" --configure-database --driver QSQLITE --catalog "$db" >/dev/null

desktop_start 200 249 1600x1000x24
sleep 1

ratios=()
for run in $(seq "$runs"); do
  raw_ms=$("$build/bench/bench_store" --benchmark_filter='^RawSqliteLoadAll' 2>/dev/null |
    awk '/^RawSqliteLoadAll/ { print $2 }')
  "$build/app/quorvane" >"$work/quorvane.log" 2>&1 &
  app=$!
  login=$(desktop_window "Quorvane登录界面" 120)
  xdotool windowactivate --sync "$login" >/dev/null 2>&1 || xdotool windowfocus --sync "$login"
  sleep 0.3
  xdotool type bench
  xdotool key Tab
  xdotool type bench123
  start=$(date +%s.%N)
  xdotool key Return
  desktop_window "Quorvane 提示" 120 >/dev/null
  end=$(date +%s.%N)
  rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app/status")
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
  read -r load_ms ratio < <(awk -v s="$start" -v e="$end" -v raw="$raw_ms" \
    'BEGIN { ms = (e - s) * 1000; printf "%.0f %.2f\n", ms, ms / raw }')
  ratios+=("$ratio")
  echo "run $run: 安全登录 → 读取完毕 ${load_ms} ms, raw read ${raw_ms} ms, ${ratio}x; resident $((rss_kb / 1024)) MiB"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { print (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')
echo "median of $runs runs: ${median}x the raw read"
