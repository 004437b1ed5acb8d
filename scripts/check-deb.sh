#!/usr/bin/env bash
# Builds the Debian package of the host program from a build directory, installs
# it with dpkg, checks that `taly /?` runs from the PATH, that `man -w taly`
# finds the page the package brought, and that the systemd units are in place,
# disabled and valid (`systemd-analyze verify`, where systemd is installed), then
# removes the package (its settings file stays) and purges it.
#   scripts/check-deb.sh [build-dir]     (default: build)
# The last line says whether the check passed. Needs root or sudo for dpkg.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=${1:-build}

fail() {
  echo "check-deb: FAILED: $*"
  exit 1
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

scripts/install-deps.sh build-essential cmake dpkg-dev file man-db

if dpkg-query -W -f='${Status}' taly 2>/dev/null | grep -q "install ok installed"; then
  fail "a taly package is already installed; remove it first (dpkg -r taly), this check does not replace it"
fi

echo "=== check-deb: building the package in $build_dir"
if [ ! -f "$build_dir/CPackConfig.cmake" ]; then
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALY_BUILD_TESTS=OFF > /dev/null
fi
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake --build "$build_dir" -j"$jobs" --target taly > /dev/null
package_dir=$(cd "$build_dir" && pwd)/package
rm -rf "$package_dir"
(cd "$build_dir" && cpack -G DEB -B "$package_dir" > "$package_dir.log" 2>&1) ||
  { cat "$package_dir.log"; fail "cpack could not build the package"; }
deb=$(find "$package_dir" -maxdepth 1 -name 'taly_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no taly_*.deb in $package_dir"

echo "=== check-deb: $(basename "$deb")"
dpkg-deb --field "$deb"
version=$(sed -n 's/^project(taly VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$(dpkg-deb --field "$deb" Package)" = taly ] || fail "the package is not named taly"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package version is not the project's $version"
dpkg-deb --field "$deb" Depends | grep -q 'libc6' || fail "no dependencies derived (dpkg-shlibdeps)"
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/taly ./usr/share/man/man1/taly.1 ./usr/lib/systemd/system/taly.service \
  ./usr/lib/systemd/system/taly.timer ./etc/default/taly; do
  grep -qx "$path" <<< "$contents" || fail "the package lacks $path"
done
[ ! -f examples/taly.ctl ] || grep -qx ./usr/share/doc/taly/taly.ctl-dist <<< "$contents" ||
  fail "the package lacks the sample control file /usr/share/doc/taly/taly.ctl-dist"
[ ! -f README.md ] || grep -qx ./usr/share/doc/taly/README.md <<< "$contents" ||
  fail "the package lacks /usr/share/doc/taly/README.md"
if grep -qi '/taly\.ctl$' <<< "$contents"; then fail "the package installs a control file"; fi
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)" = /etc/default/taly ] ||
  fail "/etc/default/taly is not the package's one conffile"

# Container images often keep dpkg from unpacking manual pages and docs
# (path-exclude lines in /etc/dpkg/dpkg.cfg.d/); the later --path-include
# options bring this package's files back, so the check below is a real one.
remove_package() { $sudo dpkg -P taly > /dev/null 2>&1 || true; }
trap remove_package EXIT
echo "=== check-deb: dpkg -i"
$sudo dpkg --path-include='/usr/share/man/man1/taly.1*' --path-include='/usr/share/doc/taly/*' \
  -i "$deb" > /dev/null || fail "dpkg -i $deb failed"

echo "=== check-deb: taly /? from the PATH"
scratch=$(mktemp -d)
(cd "$scratch" && env PATH=/usr/local/bin:/usr/bin:/bin taly '/?' > "$scratch/out" 2> "$scratch/err") ||
  fail "taly /? from the PATH exited with $? ($(cat "$scratch/err"))"
[ "$(PATH=/usr/local/bin:/usr/bin:/bin && command -v taly)" = /usr/bin/taly ] ||
  fail "taly on the PATH is not the package's /usr/bin/taly"
grep -q 'TALY is a download counter' "$scratch/out" || fail "taly /? printed no help text on stdout"
grep -q 'Switches:' "$scratch/out" || fail "the help text on stdout has no switches"
rm -rf "$scratch"

echo "=== check-deb: man -w taly"
page=$(man -w taly 2> /dev/null) || fail "man -w taly found no page"
dpkg -L taly | grep -qx "$page" || fail "man -w taly gives $page, which is not the package's page"
man -l "$page" > /dev/null 2>&1 || fail "man cannot render $page"

echo "=== check-deb: the systemd units"
units=/usr/lib/systemd/system
grep -qx 'ExecStart=/usr/bin/taly /c${TALY_CONTROL}' "$units/taly.service" &&
  grep -qx 'ExecStart=/usr/bin/taly /c${TALY_CONTROL} /s' "$units/taly.service" ||
  fail "taly.service does not run the counting run and then the report run of /usr/bin/taly"
grep -qx 'EnvironmentFile=/etc/default/taly' "$units/taly.service" ||
  fail "taly.service does not read /etc/default/taly"
[ -z "$(find /etc/systemd/system -name taly.timer 2> /dev/null)" ] || fail "the package enabled taly.timer"
if command -v systemd-analyze > /dev/null; then
  # verify exits 0 on settings it ignores; any word from it is a fault.
  findings=$(systemd-analyze verify "$units/taly.service" "$units/taly.timer" 2>&1) && [ -z "$findings" ] ||
    fail "systemd-analyze verify found faults in the units: $findings"
else
  echo "check-deb: systemd is not installed here: the units are not verified"
fi

echo "=== check-deb: dpkg -r, dpkg -P"
trap - EXIT
$sudo dpkg -r taly > /dev/null || fail "dpkg -r taly failed"
for gone in /usr/bin/taly "$page" "$units/taly.service" "$units/taly.timer"; do
  [ ! -e "$gone" ] || fail "$gone is still there after dpkg -r"
done
[ -f /etc/default/taly ] || fail "dpkg -r removed the settings /etc/default/taly (a conffile stays until purge)"
$sudo dpkg -P taly > /dev/null || fail "dpkg -P taly failed"
[ ! -e /etc/default/taly ] || fail "/etc/default/taly is still there after dpkg -P"

echo "check-deb: OK: $(basename "$deb") built, installed, ran from the PATH, showed its man page," \
  "brought valid disabled systemd units, removed and purged"
