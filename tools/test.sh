#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the whole project with AddressSanitizer and UndefinedBehaviorSanitizer;
#   2. the link's thread tests again under ThreadSanitizer (when they exist);
#   3. the fuzz targets' corpora replayed (when they exist).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKV_SANITIZE=address,undefined -DKV_TESTS=ON >/dev/null
cmake --build build-test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 300

if [ -f tools/test-extra.sh ]; then
  bash tools/test-extra.sh
fi
