#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the client need. Does nothing when all are
# there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates curl
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-webengine-dev qt6-webchannel-dev
  qt6-multimedia-dev qt6-svg-dev qt6-tools-dev qtkeychain-qt6-dev
  libqrencode-dev libicu-dev libgl-dev libxkbcommon-dev libfontconfig-dev libbenchmark-dev
  # the room connection's WebSocket frames (read and written on the client's own TCP/TLS socket)
  libwslay-dev
  # the room connection tests make their TLS certificates
  openssl
  xvfb xauth dbus gnome-keyring libsecret-1-0 libsecret-tools
  gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-tools fonts-wqy-microhei
  # the icon font the client's pictures are drawn from (built into the application)
  fonts-material-design-icons-iconfont
  # Qt's own texts (file dialogs, standard buttons) in Chinese
  qt6-translations-l10n
  # the stand-in rasterises uploaded PDF files into slide pages
  poppler-utils
  # audio/video engine: GStreamer WebRTC in the client, the room media server for the tests and the demo
  janus gstreamer1.0-nice gstreamer1.0-plugins-base gstreamer1.0-plugins-bad gstreamer1.0-x
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  # application windows for the screen share are read from the X server (their titles in any X text encoding through
  # Xlib); their test runs with a window manager
  libxcb1-dev libx11-dev matchbox-window-manager x11-utils
  # members' emoji in chat, names and banners, drawn in colour
  fonts-noto-color-emoji
  # the house style of the C++ sources is checked before every build of scripts/test.sh (scripts/check-format.sh)
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
