#!/usr/bin/env bash
# Sets up, builds the ready-to-run tree build/dist/ and starts the program:
# the launcher when it is part of the build, otherwise the editor with the
# device path of the connected unit (the editor tells the user when no unit
# can be identified). Both find what ships with them beside themselves, so
# they are started from here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
launcher="build/dist/Tavel Studio For KV710 Lite"
if [ -x "$launcher" ]; then
  exec "$launcher"
fi
editor="build/dist/TAVEL_KV710LITE/TAVEL_KV710LITE"
if [ -x "$editor" ]; then
  device="$(build/tools/kv_find_unit || true)"
  exec "$editor" ${device:+"$device"}
fi
echo "Built build/dist/:"
find build/dist -maxdepth 2 | sort
