#!/usr/bin/env bash
# Installs what is missing, builds VELKO with its tests and runs every test through CTest.
# Exits non-zero on any failure. No display is needed: the window tests use Qt's offscreen
# platform, and the tests that need an X server start their own.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
velko_install "${VELKO_RUN_PACKAGES[@]}" "${VELKO_TEST_PACKAGES[@]}"
# Everything a test needs is installed now: a test that finds espeak-ng or a sound server missing
# fails rather than skips.
export VELKO_TESTS_REQUIRE_ALL=1
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)"
cd ..

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer. Every process, the
# stand-in synthesizers included, writes its reports into one folder, which must stay empty.
started=$SECONDS
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELKO_SANITIZE=ON -DVELKO_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
sanitized=0
(cd build-asan &&
    ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
    ctest --output-on-failure -j"$(nproc)") || sanitized=1
if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/*
    sanitized=1
fi
echo "Sanitizer build and suite: $((SECONDS - started)) s"
[ "$sanitized" -eq 0 ]

# The fuzz targets (clang), each run for a few seconds from its seeds.
started=$SECONDS
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKO_FUZZ=ON \
    -DVELKO_BUILD_TESTS=OFF -DVELKO_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzzers -j"$(nproc)"
(cd build-fuzz && ctest --output-on-failure -j"$(nproc)")
echo "Fuzz build and runs: $((SECONDS - started)) s"
