#!/usr/bin/env bash
# Builds the Debian package from the build folder with CPack and checks it: its file list, its
# control fields (library dependencies computed from the binaries), no maintainer scripts, the
# software-centre metadata's release, and the programs and manual pages as unpacked into a
# scratch root. (The validators' view of the desktop entry and the metadata is checked beside.)
# Usage: package_test.sh BUILD_DIR VERSION   (exit 77: skipped)
set -uo pipefail
build=$1 version=$2

for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed, so the package is neither built nor checked"
    exit 77
  fi
done

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

arch=$(dpkg --print-architecture)
deb=$work/out/vektrum_${version}_${arch}.deb
if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || [ ! -f "$deb" ]; then
  cat "$work/cpack.log"
  echo "FAIL: cpack did not make $(basename "$deb")"
  exit 1
fi

# Files, exactly: anything more (a cache made at install time, a stray build file) is a fault.
want_files="./usr/bin/vektrum
./usr/bin/vektrum-cli
./usr/share/applications/vektrum.desktop
./usr/share/bash-completion/completions/vektrum-cli
./usr/share/doc/vektrum/html/help.css
./usr/share/doc/vektrum/html/index.html
./usr/share/icons/hicolor/128x128/apps/vektrum.png
./usr/share/icons/hicolor/16x16/apps/vektrum.png
./usr/share/icons/hicolor/256x256/apps/vektrum.png
./usr/share/icons/hicolor/32x32/apps/vektrum.png
./usr/share/icons/hicolor/48x48/apps/vektrum.png
./usr/share/icons/hicolor/scalable/apps/vektrum.svg
./usr/share/man/man1/vektrum-cli.1.gz
./usr/share/man/man1/vektrum.1.gz
./usr/share/metainfo/com.brolvik.vektrum.metainfo.xml
./usr/share/mime/packages/vektrum-mime.xml"
got_files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
if [ "$got_files" != "$(LC_ALL=C sort <<<"$want_files")" ]; then
  fail "file list differs (< want, > got):"
  diff <(LC_ALL=C sort <<<"$want_files") <(echo "$got_files")
fi
if dpkg-deb --fsys-tarfile "$deb" | tar -tv | grep -v ' root/root ' | grep -q .; then
  fail "files not owned by root: $(dpkg-deb --fsys-tarfile "$deb" | tar -tv | grep -v ' root/root ')"
fi

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vektrum ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), want $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), want $arch"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
# Computed from the binaries: the Qt and C++ libraries with the versions they were linked against.
for lib in 'libc6 (>= ' 'libstdc++6 (>= ' 'libqt6core6 (>= ' 'libqt6gui6 (>= ' 'libqt6widgets6 (>= ' \
           'libqt6printsupport6 (>= ' 'libqt6network6 (>= ' qt6-qpa-plugins qt6-translations-l10n; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib"
done
# Nothing runs at installation or removal: the caches are refreshed by the owners' triggers.
members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort | paste -sd' ')
[ "$members" = "control md5sums" ] || fail "control members: $members (want only control and md5sums)"

# Unpacked into a scratch root.
root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
out=$("$root/usr/bin/vektrum-cli" --version) || fail "vektrum-cli --version exits $?"
[ "$out" = "vektrum-cli $version" ] || fail "vektrum-cli --version printed '$out'"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/vektrum" --version) || fail "vektrum --version exits $?"
[ "$out" = "vektrum $version" ] || fail "vektrum --version printed '$out'"

if command -v man >/dev/null; then
  for page in vektrum:/Unregister vektrum-cli:import-iso; do
    name=${page%%:*} text=${page#*:}
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$root/usr/share/man/man1/$name.1.gz" 2>"$work/man.err") ||
      fail "man -l $name.1.gz exits $?"
    [ ! -s "$work/man.err" ] || fail "$name(1) renders with warnings: $(cat "$work/man.err")"
    for want in NAME "$name - " "$text" "$version"; do
      [[ $rendered == *"$want"* ]] || fail "$name(1) does not show '$want'"
    done
    [[ $rendered == *"ДЛК-9"* ]] || fail "$name(1) lost its Cyrillic letters"
  done
else
  echo "skipped: man is not installed, the manual pages are not rendered"
fi

metainfo=$root/usr/share/metainfo/com.brolvik.vektrum.metainfo.xml
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lists no release $version"
grep -q "<launchable type=\"desktop-id\">vektrum.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not name the desktop entry"

[ "$failed" -eq 0 ] && echo "ok: $(basename "$deb")"
exit "$failed"
