#!/usr/bin/env bash
# Builds the module, the sample library and the demo host, then opens the
# host on the sample library. Without a display the window is rendered to a
# PNG under xvfb-run and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${HALVO_DEMO_BUILD:-build-demo}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVO_BUILD_TESTS=OFF
cmake --build "$build" -j "${HALVO_JOBS:-$(nproc)}"
host="$build/host/halvo-host"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$host" "$@"
fi
shot="$PWD/$build/halvo-host.png"
xvfb-run -a -s "-screen 0 1600x1000x24" "$host" --screenshot "$shot" "$@" >/dev/null
echo "No display: the demo window was rendered to $shot"
