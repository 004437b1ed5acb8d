#!/usr/bin/env bash
# The browser test of the HTML Top Files page: installs Debian's chromium when it
# is missing, runs the sample BBS (a counting run, then the report run that
# writes the page), renders the page in headless Chromium, checks its DOM against
# the text report of the same run, and keeps the page, the DOM and screenshots at
# a desktop and a phone width in <build-dir>/html-page/.
#   scripts/check-html-page.sh [build-dir]     (default: build)
# The last line says whether the check passed.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

fail() {
  echo "check-html-page: FAILED: $*"
  exit 1
}

scripts/install-deps.sh build-essential cmake chromium python3

if [ ! -x "$build_dir/taly" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build "$build_dir" -j4 --target taly > /dev/null
fi
taly=$(cd "$build_dir" && pwd)/taly
out=$(cd "$build_dir" && pwd)/html-page
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d /tmp/taly-html-page.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "=== check-html-page: the sample BBS's runs"
cp -r examples/bbs "$work/bbs"
(cd "$work/bbs" && TALY_DRIVE_C="$work/bbs" "$taly" '/cc:\taly.ctl' && TALY_DRIVE_C="$work/bbs" "$taly" '/cc:\taly.ctl' /s) \
  > "$out/console.txt" 2>&1 || { cat "$out/console.txt"; fail "the sample's runs failed"; }
[ -f "$work/bbs/top.html" ] || fail "the report run wrote no top.html"
cp "$work/bbs/top.html" "$work/bbs/top.txt" "$out/"

# A fresh profile for every start; no sandbox only where Chromium refuses one (root).
chromium_run() {
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$profile")
  [ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
  timeout 120 chromium "${flags[@]}" "$@" 2>> "$out/chromium.log"
}

echo "=== check-html-page: the DOM as Chromium renders it"
chromium_run --dump-dom "file://$out/top.html" > "$out/dom.html" || fail "chromium --dump-dom failed (see $out/chromium.log)"
python3 tests/browser/page_dom_check.py "$out/dom.html" "$out/top.txt" "Top downloads" || fail "the rendered DOM is wrong"

echo "=== check-html-page: screenshots"
for shot in desktop:1280,900 phone:390,844; do
  name=${shot%%:*}
  chromium_run --window-size="${shot#*:}" --hide-scrollbars --screenshot="$out/$name.png" "file://$out/top.html" \
    > /dev/null || fail "chromium --screenshot failed for $name (see $out/chromium.log)"
  [ "$(head -c 8 "$out/$name.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "$out/$name.png is no PNG image"
done

echo "check-html-page: OK: the page renders with its table and chart; screenshots in $out"
