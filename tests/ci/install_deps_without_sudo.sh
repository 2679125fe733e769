#!/usr/bin/env bash
# scripts/install-deps.sh run by a user without sudo on a machine that lacks packages ends with a message naming
# them and the command to run as root, not with the shell's "sudo: command not found". The machine is a PATH of
# stand-ins: dpkg-query finds no package installed but libgtest-dev, id says user 1000, and there is no sudo.
# Usage: install_deps_without_sudo.sh <source folder> <scratch folder>
set -euo pipefail
source_dir=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"
for tool in grep cat; do
    ln -s "$(command -v $tool)" "$scratch/bin/$tool"
done
printf '#!/bin/sh\necho 1000\n' >"$scratch/bin/id"
printf '#!/bin/sh\n[ "$3" = libgtest-dev ] && printf "install ok installed"\n' >"$scratch/bin/dpkg-query"
printf '#!/bin/sh\necho "apt-get ran" >&2\nexit 100\n' >"$scratch/bin/apt-get"
chmod +x "$scratch/bin/"*

status=0
output=$(PATH=$scratch/bin "$BASH" "$source_dir/scripts/install-deps.sh" 2>&1) || status=$?
fail() {
    echo "FAIL: $1 (exit status $status):"
    echo "$output"
    exit 1
}
[ "$status" -eq 1 ] || fail "expected exit status 1"
grep -q '^Missing Debian packages: .*\bg++ cmake ninja-build\b' <<<"$output" || fail "the missing packages not named"
grep -q 'libgtest-dev' <<<"$output" && fail "an installed package named as missing"
grep -q 'apt-get install .* g++ cmake ' <<<"$output" || fail "the command to run not given"
grep -q 'apt-get ran' <<<"$output" && fail "apt-get ran without root"
echo "the missing packages and the command were named"
