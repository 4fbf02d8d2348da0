#!/usr/bin/env bash
# Starts Quorvane on a virtual screen with the jwm window manager, on a generated account
# (bench / bench123), and saves a picture of every window and page into docs/screenshots/:
# the login and registration windows, the main window while it loads, and whatever each
# menu command of the main window shows. A command whose window is not built yet is
# disabled and leaves no picture. Re-run it whenever a window changes. The program runs as
# on an operator's Chinese desktop, in the zh_CN.UTF-8 locale.
#   screenshots.sh [BUILD_DIR]     (default: build; it needs quorvane and generate_account)
#   QUORVANE_SCREEN=1366x768 QUORVANE_SHOTS=/tmp/shots screenshots.sh   on a smaller screen,
#                                  into another folder (default 1600x1000, docs/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shots=${QUORVANE_SHOTS:-$root/docs/screenshots}
screen=${QUORVANE_SCREEN:-1600x1000}
source "$root/scripts/desktop.sh"
desktop_require xdotool wmctrl import
locale -a 2>/dev/null | grep -qix 'zh_CN.utf8' ||
  { echo "screenshots: the zh_CN.UTF-8 locale is needed (scripts/install-deps.sh)" >&2; exit 1; }
unset LC_ALL LANGUAGE
export LANG=zh_CN.UTF-8
for program in app/quorvane bench/generate_account; do
  [ -x "$build/$program" ] || { echo "screenshots: build $program first" >&2; exit 1; }
done

# At the end, however it comes, the program, the screen and the home go.
app=""
trap '[ -z "$app" ] || kill "$app" 2>/dev/null || true; desktop_stop' EXIT
desktop_home shots
echo "generating the account (bench / bench123)..."
# Tasks dated up to today, so that the intervals and statistics show figures of today.
"$build/bench/generate_account" --until-today --catalog "$work/account.db" >/dev/null
"$build/app/quorvane" --configure-database --driver QSQLITE --catalog "$work/account.db" >/dev/null
# The generator writes no change log: the log of a few days of two operators' changes, so
# that "操作记录" has pages to show.
python3 - "$work/account.db" <<'PY'
import sqlite3, sys, datetime
db = sqlite3.connect(sys.argv[1])
account = db.execute("SELECT SortId FROM YongHu WHERE ZhangHao = ?", ("bench",)).fetchone()[0]
clients = [("quorvane 2018.11.09.03", "xiaoli@dianpu-pc1"), ("quorvane 2018.11.09.03", "wang@shop-laptop")]
kinds = [("add", "新增鱼苗 tb_%d"), ("update", "修改鱼苗 tb_%d"), ("add", "新增任务 tb_%d 2018年11月9日 A-01"),
         ("delete", "删除任务 tb_%d 2018年11月8日 A-02"), ("import", "导入鱼苗 200 个: tb_%d 至 tb_%d")]
now = datetime.datetime.now(datetime.timezone.utc)
rows = []
for position in range(1, 251):
    kind, text = kinds[position % len(kinds)]
    client, machine = clients[position % 3 == 0]
    summary = text % ((position, position + 199) if kind == "import" else (position,))
    at = (now - datetime.timedelta(minutes=(250 - position) * 17)).strftime("%Y-%m-%d %H:%M:%S")
    rows.append((account, position, kind, "YuTang", position, position, client, machine, at, summary))
db.executemany("INSERT INTO ChangeLog (SortId, Position, Kind, TableName, FirstId, LastId, Client, Machine, "
               "ChangedAt, Summary) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
db.commit()
PY

desktop_start 150 199 "${screen}x24"
sleep 1

mkdir -p "$shots"
rm -f "$shots"/*.png

# The id of the visible window captioned exactly $1, waiting for it up to 60 seconds.
window() { desktop_window "$1" 60; }
visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort || true; }
# Saves window $2, with its frame, as $1.png.
shot() {
  sleep 0.7
  import -window "$2" -frame "$shots/$1.png"
  echo "  $1.png ($(identify -format '%wx%h' "$shots/$1.png"))"
}
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"; sleep 0.3; }
close_window() { activate "$1"; xdotool key Escape; sleep 0.5; }

echo "taking the pictures..."
"$build/app/quorvane" >"$work/quorvane.log" 2>&1 &
app=$!
login=$(window "Quorvane登录界面")
activate "$login"
shot login "$login"

# The registration window, from the login's "新用户注册" (focus order: account, password,
# the two boxes, "找回密码", "安全登录", "新用户注册").
xdotool key Tab Tab Tab Tab Tab Tab space
registration=$(window "新用户注册")
shot registration "$registration"
close_window "$registration"

activate "$login"
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
xdotool type bench
xdotool key Tab
xdotool type bench123
xdotool key Return
main=$(window "Quorvane")
activate "$main"
# While the account loads, the status bar says how far the reading got: the last picture
# taken before "读取完毕" opened is kept. Each is checked after it was taken, so none holds
# the box half painted.
for _ in $(seq 300); do
  import -window "$main" -frame "$work/loading.png"
  xdotool search --onlyvisible --name '^Quorvane 提示$' >/dev/null 2>&1 && break
  mv "$work/loading.png" "$shots/main-loading.png"
  sleep 0.1
done
[ -f "$shots/main-loading.png" ] && echo "  main-loading.png ($(identify -format '%wx%h' "$shots/main-loading.png"))"
done_box=$(window "Quorvane 提示")
shot load-finished "$done_box"
activate "$done_box"
xdotool key Return
sleep 0.5
shot personal-centre "$main"

# The About box, from the window's right-click menu.
activate "$main"
xdotool mousemove --window "$main" 400 70 click 3 # beside the account name, not on the announcement
sleep 0.5
xdotool key Down Return
about=$(window "关于 Quorvane")
shot about "$about"
activate "$about"
xdotool key Return

# "备份数据", then "恢复数据" with the backups to choose from (the two buttons at the
# bottom right of the personal centre).
activate "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" $((WIDTH - 130)) $((HEIGHT - 22)) click 1
backed_up=$(window "Quorvane 提示")
activate "$backed_up"
xdotool key Return
sleep 0.5
activate "$main"
xdotool mousemove --window "$main" $((WIDTH - 45)) $((HEIGHT - 22)) click 1
restore=$(window "恢复数据")
shot restore "$restore"
close_window "$restore"

# "操作记录", the button left of the two.
activate "$main"
xdotool mousemove --window "$main" $((WIDTH - 215)) $((HEIGHT - 22)) click 1
history=$(window "操作记录")
shot history "$history"
close_window "$history"

# Runs the main window's menu command: the menu at position $1 of the menu bar (from 0),
# its item $2 among the enabled ones (from 0), by the keyboard as an operator could.
command() {
  activate "$main"
  xdotool key alt
  sleep 0.2
  for _ in $(seq "$1"); do xdotool key Right; done
  xdotool key Down
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
  sleep 1
}
# A page: the main window, unless it looks as another page did (its command is disabled).
page() {
  command "$2" "$3"
  shot "$1" "$main"
  for other in "$shots"/page-*.png "$shots"/personal-centre.png; do
    [ "$other" != "$shots/$1.png" ] && [ -e "$other" ] || continue
    if [ "$(compare -metric AE "$other" "$shots/$1.png" null: 2>&1 || true)" = "0" ]; then
      rm "$shots/$1.png"; echo "  $1: not built yet"; return 0
    fi
  done
}
# A maintenance dialog: whatever new window its command shows.
dialog() {
  local before after id
  before=$(visible_windows)
  command "$2" 0
  after=$(visible_windows)
  id=$(comm -13 <(echo "$before") <(echo "$after") | head -n 1)
  if [ -z "$id" ]; then
    xdotool key Escape Escape # the menu with nothing to choose is still open
    echo "  $1: not built yet"
    return 0
  fi
  shot "$1" "$id"
  close_window "$id"
}

page page-buyer-pool 1 0
# Maximised, the list grows with the window.
if [ -e "$shots/page-buyer-pool.png" ]; then
  wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
  sleep 1
  shot page-buyer-pool-maximised "$main"
  wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
  sleep 1
fi
page page-task-assistant 1 1
page page-task-statistics 1 2
# The file chooser of "导出CSV", the button at the right end of the page's top row; Qt's own
# texts in it are Chinese too.
if [ -e "$shots/page-task-statistics.png" ]; then
  activate "$main"
  width=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^WIDTH=//p')
  xdotool mousemove --window "$main" $((width - 50)) 44 click 1
  chooser=$(window "导出CSV")
  shot export-chooser "$chooser"
  close_window "$chooser"
fi
dialog dialog-buyers 2
dialog dialog-weixin 3
dialog dialog-shops 4
dialog dialog-items 5
dialog dialog-keywords 6
dialog dialog-tasks 7
echo "saved in $shots"
