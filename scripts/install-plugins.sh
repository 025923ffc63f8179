#!/usr/bin/env bash
# Installs the built VST3 and LV2 bundles for the current user.
set -euo pipefail

artefacts=${1:?usage: install-plugins.sh ARTEFACTS_DIR}

install_bundle() {
  local source=$1 destination_dir=$2
  mkdir -p "$destination_dir"
  rm -rf "$destination_dir/$(basename "$source")"
  cp -R "$source" "$destination_dir/"
  echo "Installed $destination_dir/$(basename "$source")"
}

install_bundle "$artefacts/VST3/Velmorin.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Velmorin.lv2" "$HOME/.lv2"
