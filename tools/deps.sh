#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (xvfb and
# x11-apps: the window tests run an X server of their own and read it back
# with xwd), only when some are missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libthrift-dev thrift-compiler libboost-dev nlohmann-json3-dev
      libsdl2-dev libsdl2-ttf-dev libpng-dev fonts-wqy-microhei fonts-noto-color-emoji
      libcurl4-openssl-dev libcpp-httplib-dev libssl-dev python3-aiosmtpd openssl
      libprotobuf-dev protobuf-compiler clang clang-format libclang-rt-dev
      xvfb x11-apps)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
