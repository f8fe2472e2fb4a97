#!/bin/sh
# vektrum --version and --help: printed and exit 0 with no display to open (the program would
# abort trying) and no running-instance socket made in the runtime folder.
# Usage: info_options_test.sh VEKTRUM VERSION
exe=$1 version=$2
runtime=$(mktemp -d) || exit 1
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" "$exe" "$@"; }
fail() { echo "FAIL: $*"; exit 1; }

out=$(run --version) || fail "--version exits $?"
[ "$out" = "vektrum $version" ] || fail "--version printed '$out', not 'vektrum $version'"
out=$(run /p --help) || fail "--help exits $?"
for form in "vektrum [FILE]" "vektrum /p FILE" "vektrum /dde" "vektrum /Unregister"; do
  case $out in *"$form"*) ;; *) fail "--help does not list '$form'" ;; esac
done
[ -z "$(ls -A "$runtime")" ] || fail "the runtime folder holds: $(ls -A "$runtime")"
echo "ok"
