#!/usr/bin/env bash
# Installs every Debian 12 package the build, the game and the tests need.
set -euo pipefail
SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
  g++ cmake ninja-build pkg-config libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev openssl python3 \
  libbullet-dev librecast-dev libopenal-dev sox libsdl2-dev libepoxy-dev libstb-dev xvfb xauth \
  libsdl2-ttf-dev libfontconfig-dev fonts-wqy-microhei openjdk-17-jdk-headless default-jdk-headless \
  googletest libgtest-dev libbenchmark-dev clang-format
