#!/usr/bin/env bash
# Builds the Debian package of the host program from a build directory, checks
# it with `lintian --pedantic` (any E: or W: fails), installs it with dpkg,
# checks that `taly /?` runs from the PATH, that `man -w taly` finds the page
# the package brought, that the systemd units are in place, disabled, valid
# (`systemd-analyze verify`) and sandboxed (`systemd-analyze security` 2.0 or
# lower), that the generator turns /etc/default/taly into the service's
# drop-in, and that a run of the BBS's user works in the Debian layout (control
# file in root's /etc/taly, journal in /var/lib/taly); then removes the package
# (its settings file stays) and purges it.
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

scripts/install-deps.sh build-essential cmake dpkg-dev file man-db lintian systemd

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

echo "=== check-deb: lintian --pedantic"
# lintian warns that it runs as root; its findings are the lines with a tag.
findings=$(lintian --pedantic --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || fail "lintian --pedantic found errors or warnings:
$findings"

echo "=== check-deb: $(basename "$deb")"
dpkg-deb --field "$deb"
version=$(sed -n 's/^project(taly VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$(dpkg-deb --field "$deb" Package)" = taly ] || fail "the package is not named taly"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package version is not the project's $version"
dpkg-deb --field "$deb" Depends | grep -q 'libc6' || fail "no dependencies derived (dpkg-shlibdeps)"
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/taly ./usr/share/man/man1/taly.1.gz ./usr/lib/systemd/system/taly.service \
  ./usr/lib/systemd/system/taly.timer ./usr/lib/systemd/system-generators/taly-generator ./etc/default/taly \
  ./usr/share/doc/taly/copyright ./usr/share/doc/taly/changelog.gz; do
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
grep -q '^ExecStart=/bin/sh -c .*"/c$${TALY_CONTROL}"; counted=.* "/c$${TALY_CONTROL}" /s .* /usr/bin/taly$' \
  "$units/taly.service" ||
  fail "taly.service does not run the counting run and then the report run of /usr/bin/taly"
grep -qx 'Environment=TALY_TROUBLE_EXIT_CODE=3' "$units/taly.service" ||
  fail "taly.service does not end a run with trouble with its own code"
grep -qx 'EnvironmentFile=/etc/default/taly' "$units/taly.service" ||
  fail "taly.service does not read /etc/default/taly"
[ -z "$(find /etc/systemd/system -name taly.timer 2> /dev/null)" ] || fail "the package enabled taly.timer"
# verify exits 0 on settings it ignores; any word from it is a fault.
findings=$(systemd-analyze verify "$units/taly.service" "$units/taly.timer" 2>&1) && [ -z "$findings" ] ||
  fail "systemd-analyze verify found faults in the units: $findings"
exposure=$(systemd-analyze security --offline=true "$units/taly.service" 2>&1 |
  sed -n 's/.*Overall exposure level for taly.service: \([0-9.]*\).*/\1/p')
[ -n "$exposure" ] || fail "systemd-analyze security gave no exposure level for taly.service"
awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' ||
  fail "taly.service is exposed at $exposure (systemd-analyze security); 2.0 at most"
echo "check-deb: taly.service verified, exposure level $exposure"

echo "=== check-deb: the generator's drop-in and a run in the Debian layout"
[ "$(id -u)" -eq 0 ] || fail "the check of the Debian layout runs as root (it makes /etc/taly and a user's tree)"
# A BBS tree of a user made for the check (systemd refuses nobody for User=),
# the control file in root's /etc/taly, which that user cannot write, and the
# state directory that systemd would make.
bbs=$(mktemp -d /srv/taly-check.XXXXXX 2> /dev/null || mktemp -d)
made_etc_taly=""
bbs_user=taly-check
id "$bbs_user" > /dev/null 2>&1 && fail "the user $bbs_user is already there; this check makes and removes it"
useradd --system --no-create-home --shell /usr/sbin/nologin "$bbs_user"
[ -d /etc/taly ] || { mkdir -m 755 /etc/taly && made_etc_taly=yes; }
[ ! -e /etc/taly/taly.ctl ] && [ ! -e /var/lib/taly ] ||
  fail "/etc/taly/taly.ctl or /var/lib/taly is already there; this check does not replace them"
cleanup_layout() {
  rm -rf "$bbs" /var/lib/taly /etc/taly/taly.ctl /etc/systemd/system/taly.service.d/50-taly-settings.conf
  rmdir /etc/systemd/system/taly.service.d 2> /dev/null || true
  [ -z "$made_etc_taly" ] || rmdir /etc/taly
  userdel "$bbs_user" 2> /dev/null || true
}
trap 'cleanup_layout; remove_package' EXIT
printf 'CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog bbs.log\r\n' > /etc/taly/taly.ctl
printf 'Util c:\\util\r\n' > "$bbs/areas.txt"
mkdir "$bbs/util"
printf 'FOO.ZIP        [  3] Foo\r\n' > "$bbs/util/FILES.BBS"
printf ': 21 Dec 20:03:10 MAX  DL-Z C:\\UTIL\\FOO.ZIP\r\n' > "$bbs/bbs.log"
chown -R "$bbs_user" "$bbs"
chmod 755 "$bbs"
printf 'TALY_CONTROL=/etc/taly/taly.ctl\nTALY_BBS_DIR=%s\nTALY_USER=%s\nTALY_DRIVE_C=%s\n' "$bbs" "$bbs_user" "$bbs" \
  > /etc/default/taly
generated=$(mktemp -d)
/usr/lib/systemd/system-generators/taly-generator "$generated" "$generated" "$generated"
dropin=$generated/taly.service.d/50-taly-settings.conf
for line in "WorkingDirectory=$bbs" "ReadWritePaths=\"$bbs\"" "User=$bbs_user"; do
  grep -qxF "$line" "$dropin" || fail "the generator's drop-in lacks $line: $(cat "$dropin")"
done
# A tree outside /home with its drives mapped needs no home directory.
if grep -q '^ProtectHome=' "$dropin"; then fail "the generator opened the home directories: $(cat "$dropin")"; fi
saved_dropin=$(cat "$dropin")
# A tree under /home with a Wine prefix there, two more writable directories,
# and a % that must not become a specifier.
printf 'TALY_BBS_DIR="/home/bbs/max 100%%"\nTALY_WRITABLE=/var/log/binkd /srv/in\nWINEPREFIX=/home/bbs/.wine\n' \
  > /etc/default/taly
/usr/lib/systemd/system-generators/taly-generator "$generated" "$generated" "$generated"
for line in "WorkingDirectory=/home/bbs/max 100%%" 'ReadWritePaths="/home/bbs/max 100%%"' \
  'ReadWritePaths="/var/log/binkd"' 'ReadWritePaths="/srv/in"' "ProtectHome=read-only"; do
  grep -qxF "$line" "$dropin" || fail "the generator's drop-in for a tree in /home lacks $line: $(cat "$dropin")"
done
if grep -q '^User=' "$dropin"; then fail "the generator set a user that the settings do not name: $(cat "$dropin")"; fi
printf '%s\n' "$saved_dropin" > "$dropin"
mkdir -p /etc/systemd/system/taly.service.d
cp "$dropin" /etc/systemd/system/taly.service.d/
findings=$(systemd-analyze verify "$units/taly.service" 2>&1) && [ -z "$findings" ] ||
  fail "systemd-analyze verify found faults in taly.service with the generator's drop-in: $findings"
rm -rf "$generated"
install -d -o "$bbs_user" -m 755 /var/lib/taly
run=$(cd "$bbs" && runuser -u "$bbs_user" -- env TALY_STATE_DIR=/var/lib/taly TALY_DRIVE_C="$bbs" taly /c/etc/taly/taly.ctl 2>&1) ||
  fail "the run of $bbs_user in the Debian layout failed: $run"
grep -q '\[  4\] Foo' "$bbs/util/FILES.BBS" || fail "the run in the Debian layout did not count: $run"
[ -z "$(ls -A /var/lib/taly)" ] || fail "the run left files in /var/lib/taly: $(ls -A /var/lib/taly)"
# One more download, so that the next run needs a journal.
printf ': 22 Dec 20:03:10 MAX  DL-Z C:\\UTIL\\FOO.ZIP\r\n' >> "$bbs/bbs.log"
run=$(cd "$bbs" && runuser -u "$bbs_user" -- env TALY_DRIVE_C="$bbs" taly /c/etc/taly/taly.ctl 2>&1) &&
  fail "a run without the state directory wrote beside the control file in root's /etc/taly"
grep -q "run journal /etc/taly/taly.tlj" <<< "$run" || fail "a run that cannot write its journal said: $run"
cleanup_layout
trap remove_package EXIT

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
  "brought valid, sandboxed, disabled systemd units, ran in the Debian layout, removed and purged;" \
  "lintian --pedantic found nothing"
