#!/usr/bin/env bash
# Sets up, builds the ready-to-run tree build/dist/ and starts the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
launcher="build/dist/Tavel Studio For KV710 Lite"
if [ -x "$launcher" ]; then
  cd build/dist && exec "./Tavel Studio For KV710 Lite"
fi
echo "Built build/dist/ (libraries only so far: the programs come with later work):"
find build/dist -maxdepth 2 | sort
