#!/usr/bin/env bash
# Checks run after the main test run (called by tools/test.sh):
#   1. the HID port, link, simulated-unit and launcher tests under ThreadSanitizer;
#   2. every fuzz target's corpus and regression inputs (tools/fuzz-targets)
#      replayed through its libFuzzer target (only where clang is installed).
# Every check runs whatever an earlier one found: the ones that failed are
# named at the end, and the script then ends with status 1.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=$(nproc)
failed=()

if cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
         -DKV_SANITIZE=thread -DKV_TESTS=ON >/dev/null &&
   cmake --build build-tsan --target hid_tests link_tests sim_tests launcher_tests -j "$jobs"; then
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  for t in build-tsan/platform/hid/hid_tests build-tsan/link/link_tests build-tsan/sim/sim_tests build-tsan/launcher/launcher_tests; do
    echo "== $t (ThreadSanitizer)"
    "$t" || failed+=("$t (ThreadSanitizer)")
  done
else
  failed+=("the ThreadSanitizer build (build-tsan)")
fi

if command -v clang++ >/dev/null 2>&1; then
  shopt -s nullglob
  mapfile -t fuzz_targets < <(grep -v '^#' tools/fuzz-targets | grep -v '^[[:space:]]*$')
  if cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
           -DCMAKE_CXX_COMPILER=clang++ \
           -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_SANITIZE=address,undefined >/dev/null &&
     cmake --build build-fuzz -j "$jobs" --target \
           $(for line in "${fuzz_targets[@]}"; do read -r name _ <<<"$line"; echo "${name}_fuzz"; done); then
    for line in "${fuzz_targets[@]}"; do
      read -r name corpus _ <<<"$line"
      inputs=("$corpus"/*)
      if [ -d "${corpus}_regressions" ]; then inputs+=("${corpus}_regressions"/*); fi
      echo "== $name fuzz corpus (${#inputs[@]} inputs)"
      if ! "build-fuzz/${corpus%%/*}/fuzz/${name}_fuzz" "${inputs[@]}" >/dev/null 2>"build-fuzz/replay-$name.log"; then
        cat "build-fuzz/replay-$name.log"
        failed+=("the $name fuzz corpus")
      fi
    done
  else
    failed+=("the fuzz build (build-fuzz)")
  fi
else
  echo "clang++ not found: the fuzz corpus replay through libFuzzer is skipped"
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "== FAILED:"
  printf '   %s\n' "${failed[@]}"
  exit 1
fi
