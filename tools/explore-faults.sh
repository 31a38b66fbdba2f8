#!/usr/bin/env bash
# The randomised fault exploration of the link against the simulated unit
# (sim/fault_explore_sim_test.cpp), which the test run leaves out: runs
# seeds in parallel batches and prints the problems each run found.
#
#   tools/explore-faults.sh [first seed] [seeds] [batches] [build folder]
#
# Defaults: seeds 1 .. 60 in 6 batches, in build-test (AddressSanitizer);
# give build-tsan to run them under ThreadSanitizer. KV_EXPLORE_CHAINS sets
# the chains per run (4).
set -euo pipefail
cd "$(dirname "$0")/.."
first=${1:-1}
seeds=${2:-60}
batches=${3:-6}
build=${4:-build-test}
cmake --build "$build" --target sim_tests >/dev/null
out=$(mktemp -d)
per=$(( (seeds + batches - 1) / batches ))
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
for ((b = 0; b < batches; ++b)); do
  start=$((first + b * per))
  n=$per
  if ((start + n > first + seeds)); then n=$((first + seeds - start)); fi
  ((n > 0)) || continue
  KV_EXPLORE_FIRST_SEED=$start KV_EXPLORE_SEEDS=$n KV_EXPLORE_VERBOSE=1 \
    "$build/sim/sim_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='FaultExplore.*' >"$out/batch$b.log" 2>&1 &
done
status=0
wait || status=$?
cat "$out"/batch*.log | grep -E '^seed [0-9]+: ' || true
grep -h -A3 -E 'ThreadSanitizer|AddressSanitizer|runtime error' "$out"/batch*.log && status=1
runs=$(cat "$out"/batch*.log | grep -c -E '^seed [0-9]+: (startup|$)' || true)
problems=$(cat "$out"/batch*.log | grep -c -E '^seed [0-9]+: .*\[' || true)
echo "$runs runs, $problems problems (logs in $out)"
if ((problems > 0)); then status=1; fi
exit $status
