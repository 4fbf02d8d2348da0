#!/usr/bin/env bash
# Builds the Debian package from a build folder, installs it on this machine with apt-get,
# checks what it put in place and runs the installed program's --version. A package that
# was not installed before is removed again. Needs root and apt-get; without them it says
# so and exits 77, which CTest counts as skipped.
#   package-check.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "package-check: needs root and apt-get; skipped"
  exit 77
fi

out=$(mktemp -d /tmp/quorvane-package.XXXXXX)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/quorvane_*.deb)
echo "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
# The package is named and versioned by the version the program itself compares at start-up.
expected=$("$build/app/quorvane" --version)
program_version=${expected#* }
named="quorvane_${program_version}_$(dpkg --print-architecture).deb"
[ "$(basename "$deb")" = "$named" ] || { echo "package-check: expected the package $named" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$program_version" ] \
  || { echo "package-check: the package's version is not $program_version" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql libsodium23 qt6-translations-l10n fonts-noto-cjk \
         fonts-noto-color-emoji; do
  grep -q "\b$p\b" <<<"$depends" || { echo "package-check: Depends does not name $p" >&2; exit 1; }
done

# Other checks on this machine may install the same package at the same moment.
exec 9>/tmp/quorvane-package-check.lock
flock -w 600 9
installed_before=no
dpkg-query -W -f='${Status}' quorvane 2>/dev/null | grep -q 'install ok installed' && installed_before=yes
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >"$out/apt.log" 2>&1 \
  || { cat "$out/apt.log"; exit 1; }
remove() { [ "$installed_before" = yes ] || apt-get remove -y -qq -o DPkg::Lock::Timeout=300 quorvane >/dev/null 2>&1 || true; }
trap 'remove; rm -rf "$out"' EXIT

for f in /usr/bin/quorvane /usr/share/applications/quorvane.desktop \
         /usr/share/icons/hicolor/48x48/apps/quorvane.png /usr/share/icons/hicolor/256x256/apps/quorvane.png \
         /usr/share/quorvane/fonts.conf; do
  [ -f "$f" ] || { echo "package-check: $f is missing" >&2; exit 1; }
done
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/quorvane --version)
echo "installed: $version"
[ "$version" = "$expected" ] || { echo "package-check: expected '$expected'" >&2; exit 1; }
