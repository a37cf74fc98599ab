#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing. As root it calls apt-get;
# otherwise it prints the command to run and stops.
set -euo pipefail

packages=(build-essential cmake pkg-config ccache
  libglfw3-dev libgles-dev libegl-dev libegl1 libegl-mesa0 libgl1-mesa-dri
  libopenal-dev libtweeny-dev nlohmann-json3-dev libglm-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev zlib1g-dev clang libclang-rt-dev python3
  llvm)  # llvm-symbolizer on PATH: the sanitizers' reports name files and lines
if [ "${EMBER_EXTRA_PACKAGES:-}" != "" ]; then
  # shellcheck disable=SC2206
  packages+=(${EMBER_EXTRA_PACKAGES})
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
