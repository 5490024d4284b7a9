#!/usr/bin/env bash
# Builds Markwright and starts it: markwright-rtf's help until the editor is
# there. Installs what the build needs when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
markwright_install "${MARKWRIGHT_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMARKWRIGHT_TESTS=OFF -DMARKWRIGHT_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/markwright-rtf --help
