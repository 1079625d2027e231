#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the sanitizers (in
# build-fuzz) and runs them:
#   scripts/fuzz.sh smoke            every target for a few seconds on its kept corpus
#   scripts/fuzz.sh run NAME SECONDS one target for longer; what it finds is kept in
#                                    build-fuzz/corpus/NAME, crashes in build-fuzz/crashes
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-smoke}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHALVO_BUILD_FUZZ=ON -DHALVO_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target halvo-fuzz
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
options=(-timeout=20 -rss_limit_mb=4096 -print_final_stats=1)
# A target's kept corpus and dictionary, by its name or its name without "_fuzz".
corpus() {
  if [ -d "fuzz/corpus/$1" ]; then echo "fuzz/corpus/$1"; else echo "fuzz/corpus/${1%_fuzz}"; fi
}
dictionary() {
  for d in "fuzz/$1.dict" "fuzz/${1%_fuzz}.dict"; do
    if [ -f "$d" ]; then echo "-dict=$d"; return; fi
  done
}
case "$mode" in
smoke)
  seconds=${HALVO_FUZZ_SMOKE_SECONDS:-3}
  while read -r target; do
    [ -n "$target" ] || continue
    # New inputs go to a scratch folder: the kept corpus stays as it is.
    scratch=$(mktemp -d)
    echo "fuzz smoke: $target (${seconds}s)"
    if ! build-fuzz/fuzz/"$target" "${options[@]}" $(dictionary "$target") -max_total_time="$seconds" \
        -artifact_prefix="$scratch/" "$scratch" "$(corpus "$target")" >"$scratch/log" 2>&1; then
      tail -n 60 "$scratch/log"
      echo "fuzz smoke: $target failed; the input is in $scratch" >&2
      exit 1
    fi
    grep -E "stat::number_of_executed_units" "$scratch/log" || true
    rm -rf "$scratch"
  done <build-fuzz/fuzz/targets.txt
  ;;
run)
  target=${2:?the target to run}
  seconds=${3:-600}
  mkdir -p "build-fuzz/corpus/$target" build-fuzz/crashes
  exec build-fuzz/fuzz/"$target" "${options[@]}" $(dictionary "$target") -max_total_time="$seconds" \
    -artifact_prefix="build-fuzz/crashes/$target-" "build-fuzz/corpus/$target" "$(corpus "$target")"
  ;;
*)
  echo "usage: scripts/fuzz.sh [smoke | run NAME SECONDS]" >&2
  exit 2
  ;;
esac
