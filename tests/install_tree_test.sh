#!/usr/bin/env bash
# The install rules as a packager runs them, `cmake --install BUILD --prefix
# /usr` into a temporary DESTDIR: every file in its place and nothing else,
# nothing outside the prefix, the programs and plug-in binaries those the
# build made, both bundles complete, the desktop entry valid and naming the
# installed program and icon, the manual pages well formed, and the guide with
# every picture it shows.
set -uo pipefail

build=${1:?usage: install_tree_test.sh BUILD_DIR}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
artefacts="$build/Velmorin_artefacts/Release"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in desktop-file-validate lv2ls; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"; exit 77
  fi
done

if ! DESTDIR="$work/root" cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1; then
  cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1
fi
root="$work/root/usr"

arch="$(uname -m)-linux"
expected=(
  bin/velmorin
  bin/velmorin-render
  "lib/vst3/Velmorin.vst3/Contents/$arch/Velmorin.so"
  lib/lv2/Velmorin.lv2/libVelmorin.so
  lib/lv2/Velmorin.lv2/manifest.ttl
  lib/lv2/Velmorin.lv2/dsp.ttl
  lib/lv2/Velmorin.lv2/ui.ttl
  share/applications/velmorin.desktop
  share/icons/hicolor/scalable/apps/velmorin.svg
  share/man/man1/velmorin.1.gz
  share/man/man1/velmorin-render.1.gz
  share/doc/velmorin/guide.md
  share/doc/velmorin/LICENSE
  share/doc/velmorin/copyright
  share/doc/velmorin/changelog.gz
)
for image in "$source_dir"/docs/images/*; do
  expected+=("share/doc/velmorin/images/$(basename "$image")")
done

# The tree holds exactly those files, all under the prefix.
outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) \
  > "$work/tree.diff" || fail "the tree differs from the expected list (< missing, > not expected):
$(grep '^[<>]' "$work/tree.diff")"

# What the build made, with a program's or a data file's permissions.
same_as_built() {
  local installed=$1 built=$2 mode=$3
  [ -f "$root/$installed" ] || return
  cmp -s "$built" "$root/$installed" || fail "$installed is not $built"
  [ "$(stat -c %a "$root/$installed")" = "$mode" ] || fail "$installed has mode $(stat -c %a "$root/$installed"), not $mode"
}
same_as_built bin/velmorin "$artefacts/Standalone/Velmorin" 755
same_as_built bin/velmorin-render "$build/tools/velmorin-render" 755
same_as_built "lib/vst3/Velmorin.vst3/Contents/$arch/Velmorin.so" "$artefacts/VST3/Velmorin.vst3/Contents/$arch/Velmorin.so" 644
same_as_built lib/lv2/Velmorin.lv2/libVelmorin.so "$artefacts/LV2/Velmorin.lv2/libVelmorin.so" 644
same_as_built share/doc/velmorin/guide.md "$source_dir/docs/guide.md" 644
same_as_built share/doc/velmorin/LICENSE "$source_dir/LICENSE" 644
"$root/bin/velmorin-render" --help > /dev/null || fail "the installed velmorin-render --help fails"

# The VST3's module entry points; the LV2 bundle as a host reads it.
exports=$(nm -D --defined-only "$root/lib/vst3/Velmorin.vst3/Contents/$arch/Velmorin.so" 2>&1)
for symbol in GetPluginFactory ModuleEntry ModuleExit; do
  grep -qw "$symbol" <<< "$exports" || fail "the VST3 binary does not export $symbol"
done
uri="https://norvaksonics.example/plugins/velmorin"
[ "$(LV2_PATH="$root/lib/lv2" lv2ls)" = "$uri" ] || fail "lv2ls on the installed bundle lists '$(LV2_PATH="$root/lib/lv2" lv2ls 2>&1)', not $uri"

# The menu entry starts the installed program from PATH and shows the installed icon.
entry="$root/share/applications/velmorin.desktop"
if [ -f "$entry" ]; then
  out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
  key() { sed -n "s/^$1=//p" "$entry"; }
  [ "$(key Exec)" = velmorin ] && [ "$(key TryExec)" = velmorin ] \
    || fail "Exec and TryExec are '$(key Exec)' and '$(key TryExec)', not the installed bin/velmorin"
  [ -f "$root/share/icons/hicolor/scalable/apps/$(key Icon).svg" ] || fail "no installed icon named by Icon=$(key Icon)"
fi

# The manual pages as man formats them, without a complaint.
if command -v man >/dev/null; then
  for page in "$root"/share/man/man1/*.1.gz; do
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man on $(basename "$page"): $out"
  done
fi

# Every picture the installed guide shows, beside it.
while read -r picture; do
  [ -f "$root/share/doc/velmorin/$picture" ] || fail "the guide shows $picture, which is not installed"
done < <(grep -o '](images/[^)]*)' "$source_dir/docs/guide.md" | sed 's/^](//; s/)$//' | sort -u)

[ "$failures" -eq 0 ] && echo "ok: the install tree under $root"
[ "$failures" -eq 0 ]
