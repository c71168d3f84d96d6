#!/usr/bin/env bash
# Builds and runs the whole test suite: the Release build with every test, then
# a ThreadSanitizer build for the concurrency tests (suites named *Stress, and
# the interleaved threads of LoadDuringMacroMove) and an
# AddressSanitizer/UndefinedBehaviorSanitizer build (float-to-integer
# conversions checked too) for the fuzz runs and the sanitized tests of every
# level (suites named *Sanitized or *Fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

jobs=$(nproc)

run_with_display() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x1200x24" "$@"; fi
}

# Shares the build folder with scripts/setup.sh; the options are set every time
# so a cache left by set-up (tests off) never decides what is built here.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMARIS_BUILD_TESTS=ON -DLUMARIS_BUILD_BENCHMARKS=ON
cmake --build build -j "$jobs"
run_with_display ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMARIS_SANITIZE=thread -DLUMARIS_BUILD_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target lumaris_core_tests
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -R 'Stress\.|LoadDuringMacroMove\.'

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMARIS_SANITIZE=address -DLUMARIS_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs" --target lumaris_core_tests lumaris_engine_tests lumaris_editor_tests lumaris_host_tests lumaris_fuzz_tests
ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
    run_with_display ctest --test-dir build-asan --output-on-failure --no-tests=error -R 'Sanitized\.|Fuzz\.'
