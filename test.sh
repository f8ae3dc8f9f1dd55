#!/usr/bin/env bash
# Installs what is missing, builds VELKO with its tests and runs every test through CTest.
# Exits non-zero on any failure. No display is needed: the window tests use Qt's offscreen
# platform, and the tests that need an X server start their own.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
velko_install "${VELKO_RUN_PACKAGES[@]}" "${VELKO_TEST_PACKAGES[@]}"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)"
