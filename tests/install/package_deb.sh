#!/usr/bin/env bash
# `make package` end to end without installing anything on the system: the .deb is built from
# the build folder's configuration into a temporary folder, listed, checked for its control
# fields, unpacked into a temporary root, and its programs run from there: the usage page,
# --version, a source compiled, the manual found by name through ORVEX_HELP_PATH.
# Usage: package_deb.sh BUILD-FOLDER SOURCE-FOLDER
set -uo pipefail
BUILD=$(realpath "$1")
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v $tool > /dev/null || {
    echo "$tool missing: skipped (make setup installs dpkg-dev)"
    exit 77
  }
done
WORK=$(mktemp -d /tmp/orvex-package-XXXXXX)
SOCKET="orvex-package-$$"
trap 'tmux -L "$SOCKET" kill-server 2> /dev/null; rm -rf "$WORK"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" > "$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$WORK"/out/*.deb 2> /dev/null | head -1)
[ -n "$deb" ] || { cat "$WORK/cpack.log"; echo "FAIL: no .deb written"; exit 1; }
case $(basename "$deb") in
  orvex-help_4.0-1_*.deb) ;;
  *) fail "package file name $(basename "$deb")" ;;
esac

# The contents: everything under /usr.
dpkg-deb -c "$deb" > "$WORK/contents"
for file in ./usr/bin/orvcomp ./usr/bin/orview ./usr/bin/orvex-edit ./usr/bin/orvex-html \
            ./usr/bin/orvex-keys ./usr/share/orvex/ORVEX.DAT ./usr/share/orvex/help/orvex.hlp \
            ./usr/share/man/man1/orview.1.gz ./usr/share/man/man5/orvex-source.5.gz \
            ./usr/share/doc/orvex-help/copyright ./usr/share/doc/orvex-help/html/index.html \
            ./usr/share/doc/orvex-help/changelog.Debian.gz ./usr/include/orvex/ui/help_window.h \
            ./usr/lib/.*liborvex_ui.a ./usr/lib/.*cmake/ORVEX/ORVEXConfig.cmake \
            ./usr/lib/.*pkgconfig/orvex.pc; do
  grep -q " $file\$" "$WORK/contents" || fail "not in the package: $file"
done
outside=$(awk '{print $6}' "$WORK/contents" | grep -v '^\./usr/' | grep -v '^\./$')
[ -z "$outside" ] || fail "files outside /usr: $outside"

# The control fields: a name, a version, a short description, and what the programs link.
dpkg-deb -f "$deb" Package Version Architecture Description Depends > "$WORK/control"
grep -qx "Package: orvex-help" "$WORK/control" || fail "Package: $(cat "$WORK/control")"
grep -qx "Version: 4.0-1" "$WORK/control" || fail "Version: $(cat "$WORK/control")"
grep -q "^Description: hypertext help system for text terminals" "$WORK/control" ||
  fail "Description: $(cat "$WORK/control")"
depends=$(grep "^Depends:" "$WORK/control")
for library in libc6 libstdc++6; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done

# Unpacked into a temporary root, run from an unrelated folder.
dpkg-deb -x "$deb" "$WORK/root"
U="$WORK/root/usr"
mkdir -p "$WORK/elsewhere"
cd "$WORK/elsewhere" || exit 1
"$U/bin/orview" /? < /dev/null > usage.txt || fail "orview /? exit code"
grep -q "Usage : ORVIEW" usage.txt || fail "orview: no usage page"
"$U/bin/orvcomp" /? < /dev/null > usage2.txt
grep -q "Usage : ORVCOMP" usage2.txt || fail "orvcomp: no usage page"
for program in orvcomp orview; do
  "$U/bin/$program" --version < /dev/null > version.txt 2>&1 || fail "$program --version: exit code"
  grep -q "^$program (ORVEX Help) 4\.0" version.txt || fail "$program --version: $(cat version.txt)"
done
printf '<Contents>Packaged\r\nText.\r\n' > one.txt
"$U/bin/orvcomp" one.txt one.hlp < /dev/null > compile.log 2>&1 || fail "orvcomp: $(cat compile.log)"
[ -s one.hlp ] || fail "no one.hlp"
# The programs are stripped in the package, so their data comes from share/orvex: orvex-html
# takes the viewer's words from it.
"$U/bin/orvex-html" "$U/share/orvex/help/orvex.hlp" site \
  > html.log 2>&1 || fail "orvex-html: $(cat html.log)"
grep -q "ORVEX Help manual" site/index.html || fail "the manual's site has no Contents"

# The help path, in a terminal when tmux is there.
if command -v tmux > /dev/null; then
  tmux -L "$SOCKET" new-session -d -s deb -x 80 -y 25 -c "$WORK/elsewhere" \
    "env ORVEX_HELP_PATH=$U/share/orvex/help $U/bin/orview orvex; echo \$? > $WORK/status; sleep 30"
  shown=0
  for _ in $(seq 100); do
    tmux -L "$SOCKET" capture-pane -p -t deb 2> /dev/null | grep -q "Welcome to ORVEX Help" && { shown=1; break; }
    sleep 0.1
  done
  [ "$shown" = 1 ] || fail "orview orvex did not show the manual: $(tmux -L "$SOCKET" capture-pane -p -t deb)"
  tmux -L "$SOCKET" send-keys -t deb Escape
  for _ in $(seq 100); do [ -f "$WORK/status" ] && break; sleep 0.1; done
  [ "$(cat "$WORK/status" 2> /dev/null)" = 0 ] || fail "orview did not end with 0"
  tmux -L "$SOCKET" kill-server 2> /dev/null
else
  echo "tmux missing: the help path in a terminal skipped"
fi

[ "$failures" = 0 ] && echo "Debian package end to end: all passed"
exit $((failures > 0))
