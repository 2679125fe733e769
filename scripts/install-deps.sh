#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the game need; only what is missing. The sanitizer
# builds and the fuzzers compile with clang, whose sanitizer and libFuzzer runtimes are in libclang-rt-dev (clang's
# packages only recommend it); llvm brings llvm-symbolizer, which names the lines in their reports.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libsdl2-dev libx11-dev libpugixml-dev zlib1g-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev
    libvorbisidec-dev libogg-dev libopenjp2-7-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
    libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libspng-dev libstb-dev
    clang clang-format xvfb xdotool imagemagick time openbox wmctrl x11-utils
    libclang-rt-dev llvm
    libcairo2-dev libvorbis-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Neither root nor sudo is available here to install them. As root, run:" >&2
        echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
