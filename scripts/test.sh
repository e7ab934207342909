#!/usr/bin/env bash
# Checks the house style of the C++ sources, builds the client, the stand-in and the tests, and runs every test
# headless.
#   VELMORA_WERROR=ON    compiler warnings fail the build (CI sets it)
#   VELMORA_SANITIZE=ON  a sanitizer run: everything built with the address and undefined-behaviour sanitizers
#                        (in its own folder, build-sanitize, unless BUILD_DIR is given)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# A file that differs from .clang-format fails the run before anything is built (bash scripts/format.sh mends it).
bash scripts/check-format.sh
werror=${VELMORA_WERROR:-OFF}
sanitize=${VELMORA_SANITIZE:-OFF}
if [ "$sanitize" = ON ]; then
  build=${BUILD_DIR:-build-sanitize}
else
  build=${BUILD_DIR:-build}
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR="$werror" \
      -DVELMORA_SANITIZE="$sanitize"
cmake --build "$build"
# No built program or library may look for libraries in the current folder (scripts/check-runpath.sh says why).
bash scripts/check-runpath.sh "$build"
cd "$build"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
