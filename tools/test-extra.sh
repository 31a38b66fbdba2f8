#!/usr/bin/env bash
# Checks run after the main test run (called by tools/test.sh):
#   1. the HID port, link, simulated-unit and launcher tests under ThreadSanitizer;
#   2. every fuzz target's corpus and regression inputs (tools/fuzz-targets)
#      replayed through its libFuzzer target (only where clang is installed).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKV_SANITIZE=thread -DKV_TESTS=ON >/dev/null
cmake --build build-tsan --target hid_tests link_tests sim_tests launcher_tests -j "$jobs"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
for t in build-tsan/platform/hid/hid_tests build-tsan/link/link_tests build-tsan/sim/sim_tests build-tsan/launcher/launcher_tests; do
  echo "== $t (ThreadSanitizer)"
  "$t"
done

if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_SANITIZE=address,undefined >/dev/null
  shopt -s nullglob
  mapfile -t fuzz_targets < <(grep -v '^#' tools/fuzz-targets | grep -v '^[[:space:]]*$')
  cmake --build build-fuzz -j "$jobs" --target \
        $(for line in "${fuzz_targets[@]}"; do read -r name _ <<<"$line"; echo "${name}_fuzz"; done)
  for line in "${fuzz_targets[@]}"; do
    read -r name corpus _ <<<"$line"
    inputs=("$corpus"/*)
    if [ -d "${corpus}_regressions" ]; then inputs+=("${corpus}_regressions"/*); fi
    echo "== $name fuzz corpus (${#inputs[@]} inputs)"
    "build-fuzz/${corpus%%/*}/fuzz/${name}_fuzz" "${inputs[@]}" >/dev/null 2>build-fuzz/replay-$name.log ||
      { cat build-fuzz/replay-$name.log; exit 1; }
  done
else
  echo "clang++ not found: the fuzz corpus replay through libFuzzer is skipped"
fi
