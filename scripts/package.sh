#!/usr/bin/env bash
# Builds the Debian packages libhalvo, libhalvo-dev and halvo-tools into
# build-package/ (a Release build for /usr) and prints their paths.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-package}")
jobs=${HALVO_JOBS:-$(nproc)}

# The changelog's latest entry must name the version being packaged.
version=$(sed -n 's/^project(Halvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
logged=$(sed -n '1s/^halvo (\([^)]*\)).*/\1/p' cmake/debian/changelog)
if [ "$version" != "$logged" ]; then
  echo "package.sh: cmake/debian/changelog starts at $logged, the project is $version: add an entry" >&2
  exit 1
fi

# Debian's hardening flags, as its own packages are built with.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
      -DCMAKE_INSTALL_RPATH= -DHALVO_BUILD_TESTS=OFF -DHALVO_BUILD_BENCH=OFF -DHALVO_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || (cd "$build" && cpack -G DEB)
ls "$build"/*.deb
