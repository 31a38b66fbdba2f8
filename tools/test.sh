#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the whole project with AddressSanitizer and UndefinedBehaviorSanitizer;
#   2. the link's thread tests again under ThreadSanitizer (when they exist);
#   3. the fuzz targets' corpora replayed (when they exist).
# Every phase runs whatever an earlier one found: the phases that failed are
# named at the end, and the run then ends with status 1 (0 when all passed).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bash tools/setup.sh || exit 1

jobs=$(nproc)
failed=()
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

if cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
         -DKV_SANITIZE=address,undefined -DKV_TESTS=ON >/dev/null &&
   cmake --build build-test -j "$jobs"; then
  ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 300 ||
    failed+=("the tests under AddressSanitizer (ctest in build-test)")
else
  failed+=("the AddressSanitizer build (build-test)")
fi

if [ -f tools/test-extra.sh ]; then
  bash tools/test-extra.sh ||
    failed+=("the ThreadSanitizer tests or the fuzz corpora (tools/test-extra.sh)")
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "== FAILED:"
  printf '   %s\n' "${failed[@]}"
  exit 1
fi
echo "== every test passed"
