#!/usr/bin/env bash
# Installs, through apt-get, the Debian packages that the build and the tests
# need and that this machine lacks. Sourced by run.sh and test.sh.
set -euo pipefail

markwright_packages_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

markwright_install() {
  local missing
  missing=$(markwright_packages_missing "$@")
  [ -z "$missing" ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: $missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

# What building the program needs; Hunspell checks the spelling and HTML
# Tidy the markup (Check Page), both found through pkg-config.
MARKWRIGHT_BUILD_PACKAGES=(cmake make g++ qt6-base-dev libgl-dev pkg-config libhunspell-dev libtidy-dev)
# What the tests add: GoogleTest, Google Benchmark, clang's fuzzer and
# sanitizer runtimes, a display server for the window tests, and setfacl for
# the test that a save keeps a file's access control list.
MARKWRIGHT_TEST_PACKAGES=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth poppler-utils acl)
# The dictionary that the spelling tests read.
MARKWRIGHT_TEST_PACKAGES+=(hunspell-en-us)
# What the checks of the installed program and the Debian package add: the
# desktop's validators for the menu entry, the metadata and the file type,
# the manual pages' formatter, the hicolor theme's index, and dpkg-shlibdeps.
MARKWRIGHT_TEST_PACKAGES+=(desktop-file-utils appstream libxml2-utils shared-mime-info groff-base
  hicolor-icon-theme file dpkg-dev)
