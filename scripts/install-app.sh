#!/usr/bin/env bash
# Installs the standalone app for the current user as a desktop program: the
# program as ~/.local/bin/velmorin, its menu entry and its icon under
# ~/.local/share (or $XDG_DATA_HOME). Running it again replaces all three.
set -euo pipefail

program=${1:?usage: install-app.sh PATH_TO_STANDALONE_PROGRAM}
resources="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/Resources/App"
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
installed_program="$HOME/.local/bin/velmorin"

# Writes standard input to a temporary file beside the target and renames it
# over the target: copying onto a program that is running fails ("Text file
# busy"), a rename does not, and the running app keeps its old file.
replace() {
  local target=$1 mode=$2 temporary
  mkdir -p "$(dirname "$target")"
  temporary=$(mktemp "$target.XXXXXX")
  if ! cat > "$temporary" || ! chmod "$mode" "$temporary" || ! mv -f "$temporary" "$target"; then
    rm -f "$temporary"
    return 1
  fi
  echo "Installed $target"
}

# A path as the value of the Exec key: bare when it holds only plain
# characters, else in double quotes with \ " ` $ escaped; then backslashes are
# doubled and % too, as every value of that key needs.
exec_value() {
  local path=$1
  if [[ ! $path =~ ^[A-Za-z0-9/._+-]+$ ]]; then
    path=${path//\\/\\\\}
    path=${path//\"/\\\"}
    path=${path//\`/\\\`}
    path=${path//\$/\\\$}
    path="\"$path\""
  fi
  path=${path//\\/\\\\}
  printf '%s' "${path//%/%%}"
}

case $installed_program in
  *$'\n'* | *$'\t'* | *$'\r'*) echo "install-app.sh: cannot write a desktop entry for $installed_program" >&2; exit 2 ;;
esac

replace "$installed_program" 755 < "$program"

# An absolute path: desktop sessions often start without ~/.local/bin on PATH.
entry=$(< "$resources/velmorin.desktop")
entry=${entry//@EXEC@/"$(exec_value "$installed_program")"}
entry=${entry//@TRYEXEC@/"${installed_program//\\/\\\\}"}
printf '%s\n' "$entry" | replace "$data_home/applications/velmorin.desktop" 644

replace "$data_home/icons/hicolor/scalable/apps/velmorin.svg" 644 < "$resources/velmorin.svg"
