#!/usr/bin/env bash
# The standalone app as `make demo` installs it (scripts/install-app.sh): the
# program, its menu entry and its icon land where a desktop session looks, the
# entry validates and starts the installed copy of the built app, and a second
# install replaces all three, also while the installed app runs.
set -uo pipefail

app=${1:?usage: app_install_test.sh PATH_TO_STANDALONE_APP}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
running=""
trap '[ -z "$running" ] || kill "$running" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

validator=$(command -v desktop-file-validate || true)
[ -n "$validator" ] || echo "note: desktop-file-validate (Debian's desktop-file-utils) is missing; entries are not validated"

# install_into HOME DATA_HOME PROGRAM: the data folder is XDG_DATA_HOME when given.
install_into() {
  env -u XDG_DATA_HOME HOME="$1" ${2:+XDG_DATA_HOME="$2"} bash "$source_dir/scripts/install-app.sh" "$3" >/dev/null
}

key() { sed -n "s/^$1=//p" "$2" | head -n 1; }

# A value with the escapes every string value may hold undone.
unescape() {
  local value=$1 out="" c i
  for ((i = 0; i < ${#value}; i++)); do
    c=${value:i:1}
    if [ "$c" = '\' ]; then
      i=$((i + 1)); c=${value:i:1}
      case $c in s) c=' ' ;; n) c=$'\n' ;; t) c=$'\t' ;; r) c=$'\r' ;; esac
    fi
    out+=$c
  done
  printf '%s' "$out"
}

# The program an Exec value starts, read as a desktop session reads it: string
# escapes, then %%, then the first argument, bare or in double quotes.
exec_program() {
  local value c i out=""
  value=$(unescape "$1")
  value=${value//%%/%}
  if [ "${value:0:1}" != '"' ]; then
    printf '%s' "${value%% *}"; return
  fi
  for ((i = 1; i < ${#value}; i++)); do
    c=${value:i:1}
    [ "$c" = '"' ] && break
    if [ "$c" = '\' ]; then i=$((i + 1)); c=${value:i:1}; fi
    out+=$c
  done
  printf '%s' "$out"
}

# check_installed DESCRIPTION HOME DATA_HOME
check_installed() {
  local description=$1 home=$2 data=$3
  local program="$home/.local/bin/velmorin" entry="$data/applications/velmorin.desktop"
  local before=$failures
  [ -x "$program" ] && cmp -s "$app" "$program" || fail "$description: $program is not the built app"
  if [ ! -f "$entry" ]; then
    fail "$description: no $entry"; return
  fi
  cmp -s "$source_dir/Resources/App/velmorin.svg" "$data/icons/hicolor/scalable/apps/$(key Icon "$entry").svg" \
    || fail "$description: no hicolor icon named by Icon=$(key Icon "$entry")"
  if [ -n "$validator" ]; then
    local out
    out=$("$validator" "$entry" 2>&1) && [ -z "$out" ] || fail "$description: desktop-file-validate: $out"
  fi
  local exec
  exec=$(exec_program "$(key Exec "$entry")")
  [ "$exec" = "$program" ] || fail "$description: Exec starts '$exec', not '$program'"
  [ "$(unescape "$(key TryExec "$entry")")" = "$program" ] || fail "$description: TryExec is not '$program'"
  [ "$failures" -eq "$before" ] && echo "ok: $description"
}

# Homes whose paths an Exec line must quote and escape.
homes=("plain:$work/plain/home" "space:$work/spaced/my home" "quotes, dollar and percent:$work/odd/it's 100% \$HOME \"x\" \`y\`")
for row in "${homes[@]}"; do
  description=${row%%:*} home=${row#*:}
  if install_into "$home" "" "$app"; then
    check_installed "home: $description" "$home" "$home/.local/share"
  else
    fail "home: $description: install-app.sh failed"
  fi
done

home="$work/xdg/home"
install_into "$home" "$work/xdg/data" "$app" || fail "XDG_DATA_HOME: install-app.sh failed"
check_installed "XDG_DATA_HOME" "$home" "$work/xdg/data"
[ ! -e "$home/.local/share" ] || fail "XDG_DATA_HOME: wrote under ~/.local/share as well"

# Installing again over damaged files, while the installed program runs (a
# stand-in that sleeps, so that nothing plays or opens a window).
home="$work/plain/home"
install_into "$home" "" "$(command -v sleep)"
"$home/.local/bin/velmorin" 60 &
running=$!
sleep 0.2
echo damaged > "$home/.local/share/applications/velmorin.desktop"
echo damaged > "$home/.local/share/icons/hicolor/scalable/apps/velmorin.svg"
if install_into "$home" "" "$app"; then
  check_installed "second install while the program runs" "$home" "$home/.local/share"
else
  fail "second install while the program runs: install-app.sh failed"
fi
kill "$running" 2>/dev/null
wait "$running" 2>/dev/null
running=""

[ "$failures" -eq 0 ] || exit 1
[ -n "$validator" ] || exit 77
