#!/usr/bin/env bash
# Installs every build, run and test dependency. Idempotent and non-interactive.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache git
  # the linker: far faster than the default on the large sanitized programs
  lld
  # fuzzing (the fuzz preset): clang 14 and its runtime libraries, libFuzzer among them
  clang-14 libclang-rt-14-dev
  # GCC's libbacktrace (source lines in crash reports)
  libgcc-12-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the height-map TIFF export is read back in the world tests (tests only)
  libtiff-dev
  # benchmark peers (bench/ only)
  libtbb-dev libglm-dev rapidjson-dev libcereal-dev libqhull-dev libmeshoptimizer-dev
  # the animation benchmark's peer (benchmark only)
  libcal3d12-dev
  # the geometry-load benchmark's peer (model import, benchmark only)
  libassimp-dev
  # the saves benchmark's peer (benchmark only)
  libsqlite3-dev
  # the image writer and image halving benchmarks' peer (benchmark only)
  libstb-dev
  # the light-map ray octree benchmark's peer (benchmark only)
  libembree-dev
  # the tool UI benchmark's peer: Dear ImGui (benchmark only)
  libimgui-dev
  # the localised-text benchmark's peer: msgfmt catalogs for glibc's gettext (benchmark only)
  gettext
  # windows, events, pads, audio out; OpenGL through Mesa and libepoxy
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  # headless display for window tests, and the X tools they inspect windows with and send keys by
  xvfb xauth x11-utils x11-xkb-utils xdotool
  # physics, navigation
  libbullet-dev librecast-dev
  # video and sound decoding
  libogg-dev libvorbis-dev libtheora-dev
  # HID pads
  libhidapi-dev
  # screen capture (X11) and the desktop's recently-used list (GLib)
  libx11-dev libglib2.0-dev
  # text, compression, images
  libutfcpp-dev zlib1g-dev libzip-dev libpng-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
