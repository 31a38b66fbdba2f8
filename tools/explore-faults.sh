#!/usr/bin/env bash
# The randomised fault exploration of the link against the simulated unit
# (sim/fault_explore_sim_test.cpp and its parts, sim/fault_explore_*), which
# the test run leaves out: runs its seeds in parallel batches and prints the
# problems each seed found.
#
#   tools/explore-faults.sh [first seed] [seeds] [batches] [build folder]
#
# Defaults: seeds 1 .. 60 in 6 batches, in build-test (AddressSanitizer);
# give build-tsan to run them under ThreadSanitizer. KV_EXPLORE_CHAINS sets
# the chains per seed (4); KV_EXPLORE_SEED_BOUND the seconds after which a
# seed that has not ended is stopped (300); KV_EXPLORE_BINARY runs that
# sim_tests binary instead of building one (a build kept aside, such as one
# with a fault put back by hand, while the build folder goes on).
#
# Every seed runs in a process of its own, so that a crash or a hang ends
# that seed and not the rest of its batch; a batch runs its seeds one after
# another and prints each seed's lines as soon as that seed has ended. A
# seed is a problem when it found one, and also when it did not end
# normally: a sanitizer report, a signal, an exit status other than the
# test's own, no end of its run, or no end within the bound (the seed is
# stopped, the stacks of its threads are kept beside its log and the step
# it was in is named). The summary counts every kind; the exit status is 0
# only when no seed had a problem.
set -uo pipefail
cd "$(dirname "$0")/.."
first=${1:-1}
seeds=${2:-60}
batches=${3:-6}
build=${4:-build-test}
bound=${KV_EXPLORE_SEED_BOUND:-300}
bin=${KV_EXPLORE_BINARY:-$build/sim/sim_tests}
if [ -z "${KV_EXPLORE_BINARY:-}" ] && ! cmake --build "$build" --target sim_tests >/dev/null; then
  echo "sim_tests did not build in $build" >&2
  exit 2
fi
if [ ! -x "$bin" ]; then
  echo "no sim_tests binary at $bin" >&2
  exit 2
fi
out=$(mktemp -d)
per=$(( (seeds + batches - 1) / batches ))
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export KV_EXPLORE_VERBOSE=1

# Lines of several batches go out whole, one seed's at a time.
say() {
  flock "$out/print.lock" printf '%s\n' "$1"
}

# The step a seed was in: its last "seed N at: ..." line.
last_step() {
  grep -E '^seed [0-9]+ at: ' "$1" | tail -1 | sed -E 's/^seed [0-9]+ at: //'
}

# Runs seed $1 in its own process, prints its lines and writes its result
# ("<runs> <problems in the run> <hung> <broken> <seconds>") to seed$1.result.
run_seed() {
  local seed=$1 log="$out/seed$1.log" started=$SECONDS
  KV_EXPLORE_FIRST_SEED=$seed KV_EXPLORE_SEEDS=1 \
    "$bin" --gtest_also_run_disabled_tests --gtest_filter='FaultExplore.*' >"$log" 2>&1 &
  local pid=$!
  # The bound: a seed still running after it is stopped, its stacks kept.
  (
    for ((t = 0; t < bound; ++t)); do
      sleep 1
      kill -0 "$pid" 2>/dev/null || exit 0
    done
    touch "$log.hung"
    timeout -k 5 60 gdb -p "$pid" -batch -ex 'thread apply all bt' >"$log.stacks" 2>&1
    kill -KILL "$pid" 2>/dev/null
  ) &
  local watch=$!
  local status=0
  wait "$pid" 2>/dev/null || status=$?
  wait "$watch" 2>/dev/null
  local took=$((SECONDS - started))

  local text runs found hung=0 broken=0 why=""
  text=$(grep -E "^seed $seed: " "$log")
  runs=$(grep -c -E "^seed $seed: ran " "$log")
  found=$(grep -E "^seed $seed: " "$log" | grep -c -v -E "^seed $seed: ran ")
  if [ -e "$log.hung" ]; then
    hung=1
    why="did not end within ${bound} s and was stopped, in: $(last_step "$log")"
    # Where the window thread (the test's own, thread 1) stood.
    local where
    where=$(awk '/^Thread /{t = ($2 == "1")} t && /^#/' "$log.stacks" | grep -E ' in [A-Za-z_(]' | grep -v -E \
            ' in (__|std::|_M_|pthread_|clock_nanosleep|nanosleep|sleep)' | head -6 | sed 's/^/    /')
    [ -n "$where" ] && why="$why"$'\n'"  the window thread stood at:"$'\n'"$where"
    why="$why"$'\n'"  stacks: $log.stacks"
  elif grep -q -E 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error' "$log"; then
    broken=1
    why="a sanitizer report, in: $(last_step "$log")"$'\n'
    why="$why$(grep -h -A10 -E 'ThreadSanitizer|AddressSanitizer|LeakSanitizer|runtime error' "$log" | head -12 | sed 's/^/    /')"
  elif ((status > 128)); then
    broken=1
    why="ended by signal $(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128))), in: $(last_step "$log")"
  elif ! grep -q -E "^explored seeds $seed to $seed: " "$log"; then
    broken=1
    why="ended without finishing its run (exit status $status), in: $(last_step "$log")"
  elif ((status != 0 && !(status == 1 && found > 0))); then
    broken=1
    why="exit status $status"
  elif ((runs != 1)); then
    broken=1
    why="$runs runs, not 1"
  fi
  if [ -n "$why" ]; then
    text="${text:+$text$'\n'}seed $seed: $why; log $log"
  fi
  say "$text"
  echo "$runs $found $hung $broken $took" >"$out/seed$seed.result"
}

pids=()
for ((b = 0; b < batches; ++b)); do
  start=$((first + b * per))
  n=$per
  if ((start + n > first + seeds)); then n=$((first + seeds - start)); fi
  ((n > 0)) || continue
  (
    for ((s = start; s < start + n; ++s)); do run_seed "$s"; done
  ) &
  pids+=($!)
done
trap 'kill "${pids[@]}" 2>/dev/null; exit 130' INT TERM
for p in "${pids[@]}"; do wait "$p"; done

runs=0 problems=0 hung=0 broken=0 slowest=0 slowseed=0 missing=0
bad=()
for ((s = first; s < first + seeds; ++s)); do
  if [ ! -e "$out/seed$s.result" ]; then
    missing=$((missing + 1))
    bad+=("$s")
    continue
  fi
  read -r r f h k t <"$out/seed$s.result"
  runs=$((runs + r))
  problems=$((problems + f))
  hung=$((hung + h))
  broken=$((broken + k))
  ((f + h + k > 0)) && bad+=("$s")
  if ((t > slowest)); then slowest=$t; slowseed=$s; fi
done
total=$((problems + hung + broken + missing))
echo "$runs runs, $total problems ($problems in runs, $hung seeds stopped at the bound," \
     "$broken seeds that did not end normally, $missing seeds not run); slowest seed $slowseed" \
     "(${slowest} s); logs in $out"
if ((total > 0)); then
  echo "seeds with problems: ${bad[*]}"
  exit 1
fi
exit 0
