#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then every test again in an optimized build without them, then the packages'
# install test and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVO_SANITIZE=ON -DHALVO_BUILD_TESTS=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
# Optimization and an allocator that reuses addresses at once show faults that
# the sanitizers' build hides.
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVO_SANITIZE=OFF -DHALVO_BUILD_TESTS=ON
cmake --build build-rel -j "$jobs"
ctest --test-dir build-rel --output-on-failure -j "$jobs" --timeout 600
# The Debian packages build, pass lintian, install, and a client builds against them.
tests/install/package_test.sh || [ $? -eq 77 ] # 77: no root to install with, skipped
# Every fuzz target, built with clang's libFuzzer and the sanitizers, runs a
# few seconds on its kept corpus, so that all of them keep building and clean.
scripts/fuzz.sh smoke
