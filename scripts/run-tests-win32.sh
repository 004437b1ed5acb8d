#!/usr/bin/env bash
# Cross-builds the Win32 program talyw.exe and its unit and end-to-end tests with
# mingw-w64 into build-win32/ and runs them under Wine. Any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 wine

export WINEDEBUG=-all
export WINEPREFIX="${TALY_WINEPREFIX:-$PWD/build-win32/wineprefix}"
mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wine wineboot -i > /dev/null 2>&1
  wineserver -w
fi

# One wineserver for the whole run: without it every test program pays Wine's
# start-up (seconds), with it the tests take milliseconds.
wineserver -p
trap 'wineserver -k > /dev/null 2>&1 || true' EXIT
wine cmd /c exit > /dev/null 2>&1 || true

cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALY_BUILD_TESTS=ON > /dev/null
cmake --build build-win32 -j"$jobs"

cd build-win32
ctest --output-on-failure -j"$jobs"
