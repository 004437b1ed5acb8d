#!/usr/bin/env bash
# Builds TALY and runs every test suite: the Win32 build under Wine, the Debian
# package check, the sanitizer build (clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize/) with the whole unit and
# end-to-end suite and every fuzz target for a bounded time, and last the host
# build's unit and end-to-end tests. The closing lines (scripts/test-summary.sh)
# tell each suite's passed, failed and skipped tests, the reason of each skip,
# and last one line for all: "tests: N passed, N failed, N skipped", the scripted
# checks (package, page, fuzzing) counted as one test each. Exits 1 when
# anything failed.
#   TALY_FUZZ_SECONDS=N  fuzzes each target N seconds instead of 30
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

scripts/install-deps.sh build-essential cmake libgtest-dev libgmock-dev groff-base man-db dpkg-dev file \
  clang-14 libclang-rt-14-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALY_BUILD_TESTS=ON > /dev/null
cmake --build build -j"$jobs"

# A failing suite or check does not stop the others: the closing lines tell them all.
suites=() checks_passed=0 checks_failed=0
# Runs a ctest suite's script or command; its log is read for the closing lines.
suite() {
  local name=$1 dir=$2
  shift 2
  rm -f "$dir/Testing/Temporary/LastTest.log"
  suites+=("$name=$dir")
  "$@" || true
}
check() {
  if "$@"; then checks_passed=$((checks_passed + 1)); else checks_failed=$((checks_failed + 1)); fi
}

if [ -x scripts/run-tests-win32.sh ]; then
  echo "=== scripts/run-tests-win32.sh"
  suite win32 build-win32 scripts/run-tests-win32.sh
fi
for extra in scripts/check-deb.sh scripts/check-html-page.sh; do
  if [ -x "$extra" ]; then
    echo "=== $extra"
    check "$extra"
  fi
done

echo "=== sanitizer build (clang, ASan and UBSan): unit and end-to-end tests"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALY_BUILD_TESTS=ON \
  -DTALY_SANITIZE=ON -DTALY_FUZZ=ON > /dev/null
if cmake --build build-sanitize -j"$jobs" > build-sanitize/build.log 2>&1; then
  suite sanitizer build-sanitize bash -c "cd build-sanitize && ctest --output-on-failure -j$jobs"
  echo "=== fuzz targets under ASan and UBSan"
  check scripts/run-fuzz.sh build-sanitize "${TALY_FUZZ_SECONDS:-30}"
else
  cat build-sanitize/build.log
  echo "the sanitizer build failed"
  checks_failed=$((checks_failed + 1))
fi

echo "=== host tests"
suite host build bash -c "cd build && ctest --output-on-failure -j$jobs"

echo "=== summary"
exec scripts/test-summary.sh "${suites[@]}" --checks "$checks_passed" "$checks_failed"
