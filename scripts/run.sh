#!/usr/bin/env bash
# Builds Markwright and starts the editor; arguments go to it (a file to open).
# Installs what the build needs when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
markwright_install "${MARKWRIGHT_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARKWRIGHT_TESTS=OFF -DMARKWRIGHT_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target markwright markwright-rtf
exec build/markwright "$@"
