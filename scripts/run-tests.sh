#!/usr/bin/env bash
# Builds TALY and runs every test suite: the host build's unit and end-to-end
# tests (last, so that its summary closes the output), the Win32 build under Wine,
# and the Debian package check.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

scripts/install-deps.sh build-essential cmake libgtest-dev libgmock-dev groff-base man-db dpkg-dev file

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALY_BUILD_TESTS=ON > /dev/null
cmake --build build -j"$jobs"

for extra in scripts/run-tests-win32.sh scripts/check-deb.sh scripts/check-html-page.sh; do
  if [ -x "$extra" ]; then
    echo "=== $extra"
    "$extra"
  fi
done

echo "=== host tests"
cd build
ctest --output-on-failure -j"$jobs"
