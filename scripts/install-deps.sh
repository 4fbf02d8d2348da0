#!/usr/bin/env bash
# Installs every Debian package Quorvane needs to build, run, test and benchmark.
# Idempotent: when everything is present it installs nothing and prints nothing.
set -euo pipefail

# qt6-charts-dev needs the OpenGL module's CMake files, which Debian 12 does not pull in
# with it: libqt6opengl6-dev brings them. qt6-translations-l10n puts Qt's own buttons and
# dialogs into Chinese; fonts-noto-color-emoji draws emoji in colour. A desktop test reads
# the running program's windows as a screen reader does, over the accessibility bus. The
# screenshots are taken as on an operator's Chinese desktop, in the zh_CN.UTF-8 locale that
# locales generates. The throwaway test server's CA and certificate are made with openssl;
# the throwaway two-machine team server runs under pg_auto_failover.
packages=(
  build-essential cmake pkg-config file
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins
  qt6-translations-l10n
  libsodium-dev libsqlite3-dev libpq-dev libzip-dev libxlsxwriter-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  postgresql openssl postgresql-15-auto-failover pg-auto-failover-cli
  fonts-noto-cjk fonts-noto-color-emoji xvfb jwm xdotool wmctrl x11-apps imagemagick
  dbus-daemon dbus-bin at-spi2-core libatspi2.0-dev locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
locale -a 2>/dev/null | grep -qix 'zh_CN.utf8' || $sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
