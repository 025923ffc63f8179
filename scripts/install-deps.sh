#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ccache pkg-config
  juce-modules-source juce-tools
  libasound2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxtst-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  lv2-dev ladspa-sdk
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth sox xdotool x11-utils desktop-file-utils lilv-utils dpkg-dev
  jackd2 libjack-jackd2-dev
  clang libclang-rt-14-dev
)

# Extra packages for one purpose, named as the first argument.
case "${1:-}" in
  realtime-sanitizer) packages+=(clang-22 libclang-rt-22-dev llvm-22) ;;
  "") ;;
  *) echo "install-deps.sh: unknown extra '$1'" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
else
  sudo=""
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
