#!/bin/sh
# Checks that the includes between the files of link/ go one way. A file
# belongs to the component of its name (x.h and x.cpp are component x); a
# component that includes a header of another depends on it, and no
# dependency may lead back to where it began. Fails, naming the components
# of a circle, when one does.
#   tools/link-includes.sh [-l] [root]
#     -l    also list every dependency, "component header-component"
#     root  the tree to look at (default: this one)
set -eu
list=0
if [ "${1:-}" = "-l" ]; then
  list=1
  shift
fi
root=${1:-$(dirname "$0")/..}
edges=$(for f in "$root"/link/*.h "$root"/link/*.cpp; do
  from=$(basename "$f")
  from=${from%.*}
  sed -n 's|^#include "link/\([a-z0-9_]*\)\.h".*|\1|p' "$f" | while read -r to; do
    if [ "$to" != "$from" ]; then echo "$from $to"; fi
  done
done | sort -u)
if [ "$list" = 1 ]; then printf '%s\n' "$edges"; fi
if ! printf '%s\n' "$edges" | tsort >/dev/null 2>&1; then
  echo "link/: includes that go round in a circle:" >&2
  printf '%s\n' "$edges" | tsort 2>&1 >/dev/null |
    awk '/contains a loop/ { if (loop != "") print " " loop; loop = ""; next }
         { loop = loop " " $2 } END { if (loop != "") print " " loop }' >&2
  exit 1
fi
echo "link/: the includes go one way"
