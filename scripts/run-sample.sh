#!/usr/bin/env bash
# Builds TALY and runs it on the sample BBS in examples/bbs: a fresh copy in a
# temporary directory (the copy in the repository is never changed) is mapped as
# drive C:, then a counting run and a report run are made, and the changed lists
# and the report are shown, with the path of the report's web page. Installs
# only the build tools that are missing, and says so when that needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
# A compiler, make and cmake that are already here are used as they are, whatever
# package brought them; only what is missing is installed (which needs root).
needed=()
command -v cmake > /dev/null || needed+=(cmake)
{ command -v c++ > /dev/null && command -v make > /dev/null; } || needed+=(build-essential)
[ ${#needed[@]} -eq 0 ] || scripts/install-deps.sh "${needed[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALY_BUILD_TESTS=OFF > /dev/null
cmake --build build -j"$(nproc)" --target taly > /dev/null

work=$(mktemp -d /tmp/taly-sample.XXXXXX)
cp -r examples/bbs/. "$work/"
export TALY_DRIVE_C="$work"
echo "Sample BBS copied to $work (drive C:)"

show() { printf '\n---- %s\n' "$1"; }
# The console bytes as a terminal of the BBS's character set shows them: 0xFE is
# the square bullet of code page 437, and CR LF ends the banner's lines.
console() { LC_ALL=C sed -e $'s/\xfe/\xe2\x96\xa0/g' -e $'s/\r$//'; }

show "taly /cc:\\taly.ctl        (the counting run)"
(cd "$work" && "$OLDPWD/build/taly" '/cc:\taly.ctl') 2>&1 | console
show "taly /cc:\\taly.ctl /s     (the Top Files report)"
(cd "$work" && "$OLDPWD/build/taly" '/cc:\taly.ctl' /s) 2>&1 | console

for list in $(cd examples/bbs && find . -iname '*.bbs' | sort); do
  show "changes in ${list#./} (< before, > after)"
  diff <(tr -d '\r' < "examples/bbs/${list#./}") <(tr -d '\r' < "$work/${list#./}") || true
done
show "the report (top.txt)"
tr -d '\r' < "$work/top.txt"
show "the BBS output (top.bbs)"
tr -d '\r' < "$work/top.bbs"
show "the last 7 days (week.txt)"
tr -d '\r' < "$work/week.txt"
show "the download history (history.tsv)"
cat "$work/history.tsv"
show "the web page (top.html)"
echo "$work/top.html   (open it in a browser: file://$work/top.html)"
show "the upload log (uploads.log)"
cat "$work/uploads.log"
show "the activity log (taly.log)"
cat "$work/taly.log"
