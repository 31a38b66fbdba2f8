#!/usr/bin/env bash
# Checks run after the main test run (called by tools/test.sh):
#   1. the HID port, link and simulated-unit tests under ThreadSanitizer;
#   2. the frame parser's and the file parsers' fuzz corpora replayed through
#      their libFuzzer targets (only where clang is installed).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKV_SANITIZE=thread -DKV_TESTS=ON >/dev/null
cmake --build build-tsan --target hid_tests link_tests sim_tests -j "$jobs"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
for t in build-tsan/platform/hid/hid_tests build-tsan/link/link_tests build-tsan/sim/sim_tests; do
  echo "== $t (ThreadSanitizer)"
  "$t"
done

if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_SANITIZE=address,undefined >/dev/null
  cmake --build build-fuzz --target frame_parser_fuzz -j "$jobs"
  echo "== frame parser fuzz corpus"
  build-fuzz/link/fuzz/frame_parser_fuzz link/fuzz/corpus/*
  file_parsers="mo_file preset_file ds_file nr_file wav_file converter_output preset_file_name"
  cmake --build build-fuzz --target $(printf '%s_fuzz ' $file_parsers) -j "$jobs"
  for p in $file_parsers; do
    echo "== $p fuzz corpus"
    "build-fuzz/files/fuzz/${p}_fuzz" files/fuzz/corpus_$p/*
  done
else
  echo "clang++ not found: the fuzz corpus replay through libFuzzer is skipped"
fi
