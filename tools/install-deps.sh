#!/usr/bin/env bash
# Installs every Debian 12 package the build, the game and the tests need.
# --arm64 adds the cross-built arm64 lane: the cross compiler, user-mode qemu and the arm64 builds
# of the libraries (multiarch, beside the host's).
set -euo pipefail
arm64=0
for arg in "$@"; do
  case "$arg" in
    --arm64) arm64=1 ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"
APT_INSTALL="$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends"
if [ "$arm64" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
fi
$SUDO apt-get update
$APT_INSTALL \
  g++ cmake ninja-build pkg-config libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev openssl python3 \
  libbullet-dev librecast-dev libopenal-dev sox libsdl2-dev libepoxy-dev libstb-dev xvfb xauth \
  libsdl2-ttf-dev libfontconfig-dev fonts-wqy-microhei openjdk-17-jdk-headless default-jdk-headless \
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format
# Zone names for the clock's tests; clang and libFuzzer's runtime for the fuzz lane (tools/run_fuzz.sh).
$APT_INSTALL tzdata clang libclang-rt-14-dev

# The libraries the target links, for arm64. Header-only and tool packages come from the host list.
if [ "$arm64" = 1 ]; then
  $APT_INSTALL g++-aarch64-linux-gnu qemu-user \
    libsqlite3-dev:arm64 libcurl4-openssl-dev:arm64 libbullet-dev:arm64 librecast-dev:arm64 \
    libopenal-dev:arm64 libsdl2-dev:arm64 libepoxy-dev:arm64 libstb-dev:arm64 \
    libsdl2-ttf-dev:arm64 libfontconfig-dev:arm64 openjdk-17-jdk-headless:arm64 \
    libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
fi
