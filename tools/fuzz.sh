#!/usr/bin/env bash
# Fuzzes every libFuzzer target of tools/fuzz-targets (not part of
# tools/test.sh, which replays the corpora):
#
#   tools/fuzz.sh [SECONDS]     SECONDS per target, 180 when not given
#
# Builds the targets in build-fuzz (clang; the libraries instrumented, see
# cmake/KvFuzz.cmake) and runs three at a time, one process each. Each run
# grows its corpus in place; afterwards the inputs it found (the files named
# by their SHA-1) are minimised with -merge=1 into the corpus beside the
# hand-made seeds, which always stay, so that every edge the run reached
# is reached by some input of the corpus. An input that crashes, leaks or times
# out is kept in <corpus>_regressions/, which tools/test-extra.sh replays
# with the corpus. Prints one line per target: executions, coverage (the
# edges libFuzzer reports as cov:), corpus size, and whether anything was
# found. Exits 1 when something was.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
parallel=3
build=build-fuzz
logs=$build/fuzz-logs

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: the fuzz targets need clang and its libFuzzer" >&2
  exit 2
fi

mapfile -t table < <(grep -v '^#' tools/fuzz-targets | grep -v '^[[:space:]]*$')
targets=()
for line in "${table[@]}"; do
  read -r name _ <<<"$line"
  targets+=("${name}_fuzz")
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
      -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_SANITIZE=address,undefined >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"
mkdir -p "$logs"

# fuzz_one NAME CORPUS MAX_LEN: the run, the merge, and the result line in
# $logs/NAME.result.
fuzz_one() {
  local name=$1 corpus=$2 max_len=$3
  local bin=$build/${corpus%%/*}/fuzz/${name}_fuzz
  local log=$logs/$name.log regressions=${corpus}_regressions
  mkdir -p "$regressions"
  local before
  before=$(find "$regressions" -type f | sort)
  "$bin" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
         -print_final_stats=1 -artifact_prefix="$regressions/" "$corpus" >"$log" 2>&1 || true

  # The found inputs go back into the corpus only where they reach an edge
  # that the seeds and the inputs taken before them do not (hit counts left
  # out, so that the corpora stay small).
  local found
  found=$(mktemp -d)
  find "$corpus" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' \
       -exec mv -t "$found" {} +
  "$bin" -merge=1 -use_counters=0 -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$regressions/" "$corpus" "$found" >"$logs/$name.merge.log" 2>&1 || true
  rm -rf "$found"

  local runs cov files bytes new verdict
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
  files=$(find "$corpus" -maxdepth 1 -type f | wc -l)
  bytes=$(find "$corpus" -maxdepth 1 -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  new=$(comm -13 <(echo "$before") <(find "$regressions" -type f | sort) | grep . || true)
  if [ -n "$new" ]; then
    verdict="FOUND: $(echo "$new" | tr '\n' ' ')"
  elif grep -q '==ERROR: \|ERROR: libFuzzer\|runtime error:' "$log"; then
    verdict="FOUND: see $log"
  else
    verdict="no crash"
  fi
  rmdir "$regressions" 2>/dev/null || true
  printf '%-17s %12s runs  cov %6s  corpus %4s files %8s bytes  %s\n' \
         "$name" "${runs:-?}" "${cov:-?}" "$files" "$bytes" "$verdict" >"$logs/$name.result"
}

echo "== fuzzing ${#table[@]} targets for $seconds s each, $parallel at a time (logs in $logs/)"
for line in "${table[@]}"; do
  read -r name corpus max_len <<<"$line"
  rm -f "$logs/$name.result"
  fuzz_one "$name" "$corpus" "$max_len" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
done
wait

status=0
for line in "${table[@]}"; do
  read -r name _ <<<"$line"
  if [ -f "$logs/$name.result" ]; then
    cat "$logs/$name.result"
    grep -q 'FOUND' "$logs/$name.result" && status=1
  else
    echo "$name: no result (see $logs/$name.log)"
    status=1
  fi
done
exit $status
