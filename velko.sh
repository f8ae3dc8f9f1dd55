#!/usr/bin/env bash
# Installs what is missing, builds VELKO and velko-export (Release, in build/) and starts VELKO.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
velko_install "${VELKO_RUN_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELKO_BUILD_TESTS=OFF -DVELKO_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target velko velko-export velko-voice
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "VELKO is built (build/velko) but there is no display to show its window." >&2
    echo "Run it on a desktop, or under a virtual display: xvfb-run ./velko.sh" >&2
    exit 1
fi
exec build/velko
