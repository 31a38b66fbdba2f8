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
#
# Each batch is waited for on its own. A batch that does not end normally
# (a crash, an abort, a signal, a sanitizer report, or an exit status other
# than the test's own, or fewer runs than its seeds) is a problem too,
# named with its seeds; the summary counts it. The exit status is 0 only
# when no run and no batch had a problem.
set -uo pipefail
cd "$(dirname "$0")/.."
first=${1:-1}
seeds=${2:-60}
batches=${3:-6}
build=${4:-build-test}
if ! cmake --build "$build" --target sim_tests >/dev/null; then
  echo "sim_tests did not build in $build" >&2
  exit 2
fi
out=$(mktemp -d)
per=$(( (seeds + batches - 1) / batches ))
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

pids=()
firsts=()
counts=()
for ((b = 0; b < batches; ++b)); do
  start=$((first + b * per))
  n=$per
  if ((start + n > first + seeds)); then n=$((first + seeds - start)); fi
  ((n > 0)) || continue
  KV_EXPLORE_FIRST_SEED=$start KV_EXPLORE_SEEDS=$n KV_EXPLORE_VERBOSE=1 \
    "$build/sim/sim_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='FaultExplore.*' >"$out/batch$b.log" 2>&1 &
  pids+=($!)
  firsts+=("$start")
  counts+=("$n")
done

# A run prints its steps as "seed N: startup(...) ..."; a problem it found
# as "seed N: <what> [<steps>]"; a batch that ends its loop prints
# "explored seeds A to B: ...".
runs=0
problems=0
broken=0
for i in "${!pids[@]}"; do
  status=0
  { wait "${pids[$i]}"; } 2>/dev/null || status=$?
  log="$out/batch$i.log"
  from=${firsts[$i]}
  to=$((from + counts[i] - 1))
  done_runs=$(grep -c -E '^seed [0-9]+: startup\(' "$log" || true)
  found=$(grep -E '^seed [0-9]+: ' "$log" | grep -c -v -E '^seed [0-9]+: startup\(' || true)
  runs=$((runs + done_runs))
  problems=$((problems + found))
  grep -E '^seed [0-9]+: ' "$log" || true
  why=""
  if grep -q -E 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error' "$log"; then
    grep -h -A8 -E 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error' "$log" | head -40
    why="a sanitizer report"
  elif ((status > 128)); then
    why="signal $(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128)))"
  elif ! grep -q -E "^explored seeds $from to $to: " "$log"; then
    why="no end of its loop (exit status $status)"
  elif ((status != 0 && !(status == 1 && found > 0))); then
    why="exit status $status"
  elif ((done_runs != counts[i])); then
    why="$done_runs runs of ${counts[i]}"
  fi
  if [ -n "$why" ]; then
    last=$(grep -o -E '^seed [0-9]+: startup' "$log" | tail -1 | grep -o -E '[0-9]+' || true)
    echo "batch of seeds $from to $to: did not end normally: $why, after $done_runs of ${counts[$i]} runs" \
         "(in seed $(( ${last:-$((from - 1))} + 1 ))); log $log"
    broken=$((broken + 1))
  fi
done
total=$((problems + broken))
echo "$runs runs, $total problems ($problems in runs, $broken batches that did not end normally; logs in $out)"
if ((total > 0)); then exit 1; fi
exit 0
