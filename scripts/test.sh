#!/usr/bin/env bash
# Builds Markwright with its tests and runs them all: the unit and window tests
# under CTest, then each fuzzer for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
markwright_install "${MARKWRIGHT_BUILD_PACKAGES[@]}" "${MARKWRIGHT_TEST_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARKWRIGHT_TESTS=ON -DMARKWRIGHT_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
if [ -x fuzz/run.sh ]; then
  fuzz/run.sh "${MARKWRIGHT_FUZZ_SECONDS:-20}"
fi
