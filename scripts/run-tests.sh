#!/usr/bin/env bash
# Builds TALY and runs every test suite: the Win32 build under Wine, the Debian
# package check, the sanitizer build (clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize/) with the whole unit and
# end-to-end suite and every fuzz target for a bounded time, and last the host
# build's unit and end-to-end tests, so that its summary closes the output.
#   TALY_FUZZ_SECONDS=N  fuzzes each target N seconds instead of 30
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

scripts/install-deps.sh build-essential cmake libgtest-dev libgmock-dev groff-base man-db dpkg-dev file \
  clang-14 libclang-rt-14-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALY_BUILD_TESTS=ON > /dev/null
cmake --build build -j"$jobs"

for extra in scripts/run-tests-win32.sh scripts/check-deb.sh scripts/check-html-page.sh; do
  if [ -x "$extra" ]; then
    echo "=== $extra"
    "$extra"
  fi
done

echo "=== sanitizer build (clang, ASan and UBSan): unit and end-to-end tests"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALY_BUILD_TESTS=ON \
  -DTALY_SANITIZE=ON -DTALY_FUZZ=ON > /dev/null
cmake --build build-sanitize -j"$jobs" > build-sanitize/build.log 2>&1 || { cat build-sanitize/build.log; exit 1; }
(cd build-sanitize && ctest --output-on-failure -j"$jobs")

echo "=== fuzz targets under ASan and UBSan"
scripts/run-fuzz.sh build-sanitize "${TALY_FUZZ_SECONDS:-30}"

echo "=== host tests"
cd build
ctest --output-on-failure -j"$jobs"
