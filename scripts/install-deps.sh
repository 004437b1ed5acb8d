#!/usr/bin/env bash
# Installs the Debian packages given as arguments that are not installed yet
# (dpkg-query tells), and nothing when all of them are there. Installing needs
# root: as another user it goes through sudo and says so first, and without
# sudo it stops with the command to run.
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
command -v apt-get > /dev/null || {
  echo "install-deps: missing ${missing[*]}, and there is no apt-get here: install them by hand" >&2
  exit 1
}
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "install-deps: ${missing[*]} must be installed, which needs root: run as root" \
      "apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]} needs root: asking sudo" >&2
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
