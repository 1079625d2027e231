#!/usr/bin/env bash
# Installs the Debian packages the project builds with, skipping what is present.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev libsimdjson-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-dejavu-core libxml2-utils librsvg2-bin
          clang-14 libclang-rt-14-dev openssh-server sshfs
          doxygen lintian pkg-config dpkg-dev file man-db)
# The benchmarks (README) also compare against a database: --bench adds it.
if [ "${1:-}" = "--bench" ]; then
  packages+=(libsqlite3-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
