#!/usr/bin/env bash
# Sourced by the other scripts: installs the Debian packages named as arguments that are not
# installed yet (nothing happens when all of them are there).
tavo_need() {
  local missing=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "Installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}
# Parallel build jobs: TAVO_JOBS, else one per processor.
tavo_jobs() { echo "${TAVO_JOBS:-$(nproc)}"; }
