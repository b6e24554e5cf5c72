#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-websockets-dev qt6-httpserver-dev
  libgl-dev libxkbcommon-dev
  qcoro-qt6-dev qtkeychain-qt6-dev
  # Qt's own texts in Korean: the file dialog, and the menus of text boxes.
  qt6-translations-l10n
  libsqlite3-dev libicu-dev nlohmann-json3-dev libbenchmark-dev
  # Korean text, the emoji that memo texts carry (drawn in colour), and the icons.
  fonts-noto-cjk fonts-noto-color-emoji fonts-material-design-icons-iconfont
  # The tests of the platform adapters start the real components themselves: a message bus of
  # their own with a notification server (dunst) or a Secret Service (gnome-keyring, reached
  # through libsecret), and an X display (Xvfb) with a window manager that has a system tray
  # (IceWM), on which xdotool presses keys as a person does.
  dbus-daemon dunst gnome-keyring libsecret-1-0 icewm xdotool
  # The Windows program: its cross toolchain, and wine with a virtual display for its tests.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 xvfb xauth
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
