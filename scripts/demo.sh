#!/usr/bin/env bash
# Builds the module and the sample library, then opens the demo host on it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVO_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)"
sample="$PWD/build/examples/sample"
if [ -x build/host/halvo-host ] && grep -q 'HALVO_HOST_READY' host/main.cpp 2>/dev/null; then
  if [ -n "${DISPLAY:-}" ]; then
    exec build/host/halvo-host "$@"
  fi
  shot="$PWD/build/halvo-host.png"
  xvfb-run -a -s "-screen 0 1600x1000x24" build/host/halvo-host --screenshot "$shot" "$@"
  echo "No display: the demo window was rendered to $shot"
else
  echo "The sample library is ready in $sample (settings in $sample/settings)."
fi
