#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again; works as root and through sudo.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6test6 libgl-dev
  libsqlite3-dev sqlite3 libssl-dev libicu-dev libarchive-dev libcurl4-openssl-dev
  libxcb1-dev libxcb-ewmh-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-utils xdg-utils
  # a private session bus for the test of the desktop notifications
  dbus-daemon
  # systemd-analyze and systemd-escape check the timer units (no running systemd needed)
  systemd
  python3-pyftpdlib curl
  fonts-ipafont-gothic fontconfig
  # Qt's own dialogs and buttons in Japanese (qtbase_ja.qm)
  qt6-translations-l10n
  locales
  clang libclang-rt-dev
  # dpkg-shlibdeps works out the dependencies of the Debian package; help2man
  # writes its manual pages; lintian, desktop-file-validate and appstreamcli check it
  dpkg-dev help2man lintian desktop-file-utils appstream
)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The archive reader needs a UTF-8 locale for CP932 entry names.
if ! locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$'; then
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    $SUDO sed -i 's/^# *\(ja_JP.UTF-8\)/\1/' /etc/locale.gen 2>/dev/null || true
    $SUDO locale-gen >/dev/null 2>&1 || true
  fi
fi
