#!/usr/bin/env bash
# `make install` end to end, into a temporary root: the tree's files, no path of the build in
# it, the tree moved elsewhere and used from another folder (a source compiled, the manual
# found by name on the help path, /TOPIC=), the library package used by the example program
# (built against the installed tree only, through CMake and through pkg-config), and F1 in
# the example on two controls showing their two topics.
# Usage: install_tree.sh BUILD-FOLDER SOURCE-FOLDER "EXTRA COMPILER FLAGS"
set -uo pipefail
BUILD=$(realpath "$1")
SOURCE=$(realpath "$2")
FLAGS=${3:-}
E2E_NAME=orvex-install
PROGRAM="the program"
# shellcheck source=../tmux_helpers.sh
. "$SOURCE/tests/tmux_helpers.sh"

# Install as a package would: PREFIX /usr under DESTDIR.
DESTDIR="$WORK/root" cmake --install "$BUILD" --prefix /usr > "$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; echo "FAIL: the install failed"; exit 1; }
P="$WORK/root/usr"
for file in bin/orvcomp bin/orview bin/orvex-edit bin/orvex-html bin/orvex-keys \
            share/orvex/ORVEX.DAT share/orvex/help/orvex.hlp \
            share/doc/orvex-help/html/index.html share/doc/orvex-help/copyright \
            share/man/man1/orvcomp.1.gz share/man/man1/orview.1.gz share/man/man1/orvex-edit.1.gz \
            share/man/man1/orvex-html.1.gz share/man/man1/orvex-keys.1.gz \
            share/man/man5/orvex-source.5.gz \
            include/orvex/ui/help_window.h include/orvex/platform/screen.h \
            include/orvex/helpfile/help_access.h include/orvex/host/machine.h \
            include/orvex/host/dos/dosname.h; do
  [ -e "$P/$file" ] || fail "not installed: $file"
done
# The libraries lie in lib/, or in its multiarch folder where the system has one.
LIB=$(dirname "$(find "$P/lib" -name liborvex_ui.a | head -1)")
for file in liborvex_ui.a liborvex_platform.a liborvex_helpfile.a liborvex_host.a liborvex_dos.a \
            cmake/ORVEX/ORVEXConfig.cmake pkgconfig/orvex.pc; do
  [ -e "$LIB/$file" ] || fail "not installed: $file in ${LIB#"$P"/}"
done
# Nothing installed points back into the build or the source tree, or at the install root.
leaks=$(grep -rlF -e "$BUILD" -e "$SOURCE" -e "$WORK" "$LIB/cmake" "$LIB/pkgconfig" 2>/dev/null)
[ -z "$leaks" ] || fail "installed files name the build: $leaks"

# The tree works wherever it lies: move it, and work from an unrelated folder.
mv "$P" "$WORK/moved"
LIB="$WORK/moved/${LIB#"$P"/}"
P="$WORK/moved"
mkdir -p "$WORK/elsewhere" "$WORK/home"
cd "$WORK/elsewhere" || exit 1
printf '<Contents>Hello\r\nSee [..the other topic]<Other>.\r\n<Other>The other topic\r\nText.\r\n' > hello.txt
"$P/bin/orvcomp" hello.txt > compile.log 2>&1 < /dev/null || fail "orvcomp failed: $(cat compile.log)"
[ -s hello.HLP ] || fail "no hello.HLP"
grep -q "Invalid links .* Ok" compile.log || fail "the report: $(cat compile.log)"
"$P/bin/orview" /? < /dev/null > usage.txt || fail "orview /? exit code"
grep -q "Usage : ORVIEW" usage.txt || fail "no usage page"
# Every installed program answers --version and --help from anywhere.
for program in orvcomp orview orvex-edit orvex-html orvex-keys orvex-md; do
  [ -x "$P/bin/$program" ] || continue  # orvex-md is built only where its parser is installed
  "$P/bin/$program" --version < /dev/null > version.txt 2>&1 || fail "$program --version: exit code"
  grep -q "^$program (ORVEX Help) 4\.0" version.txt || fail "$program --version: $(cat version.txt)"
  "$P/bin/$program" --help < /dev/null > help.txt 2>&1 || fail "$program --help: exit code"
  grep -qi "usage" help.txt || fail "$program --help: $(head -3 help.txt)"
done

# The viewer, the editor and the manual in a terminal, from the moved tree. The help path
# comes from XDG_DATA_DIRS here, as a system's /usr/share would.
env_path="HOME=$WORK/home XDG_DATA_DIRS=$P/share"
run_in_tmux "cd $WORK/elsewhere && env $env_path $P/bin/orview orvex"
wait_for "ORVEX Help manual"
wait_for "Welcome to ORVEX Help"
keys Escape
wait_exit 0
run_in_tmux "cd $WORK/elsewhere && env $env_path $P/bin/orview ORVEX /topic=buttons"
wait_for "The five buttons"
keys Escape
wait_exit 0
# A topic the file does not hold: message 122, and Contents one key away.
run_in_tmux "cd $WORK/elsewhere && env $env_path $P/bin/orview orvex /TOPIC=NoSuchTopic"
wait_for "No help available on this topic."
keys M-c
wait_for "Welcome to ORVEX Help"
keys Escape
wait_exit 0
# Found nowhere: the message names the current folder.
run_in_tmux "cd $WORK/elsewhere && env $env_path $P/bin/orview nothere"
wait_for "Help file not found."
wait_for "$WORK/elsewhere/nothere.HLP"
keys Escape
wait_exit 0
# The editor finds its data and, on F1, the installed manual.
run_in_tmux "cd $WORK/elsewhere && $P/bin/orvex-edit notes.txt"
wait_for "Line 1"
keys F1
wait_for "Welcome to ORVEX Help"
keys Escape
wait_gone "Welcome to ORVEX Help"
keys Escape
wait_exit 0

# The example against the installed package only.
cmake -S "$SOURCE/examples/context-help" -B "$WORK/example" -DCMAKE_PREFIX_PATH="$P" \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_BUILD_TYPE=Debug > "$WORK/example.log" 2>&1 &&
  cmake --build "$WORK/example" -j 2 >> "$WORK/example.log" 2>&1 ||
  { cat "$WORK/example.log"; fail "the example did not build"; }
[ -s "$WORK/example/context-help.hlp" ] || fail "the example's help was not compiled"
grep -qx "ORVEX_DIR:PATH=$LIB/cmake/ORVEX" "$WORK/example/CMakeCache.txt" ||
  fail "the example found another package: $(grep ORVEX_DIR "$WORK/example/CMakeCache.txt")"
run_in_tmux "$WORK/example/context-help"
wait_for "Context help example"
keys F1
wait_for "Open would open a file."
keys Escape
wait_gone "Open would open a file."
keys Tab
keys F1
wait_for "Save would save the file."
keys Escape
wait_gone "Save would save the file."
keys Escape
wait_exit 0

# orvex_add_help: its options reach the compiler (a line wider than WIDTH is a finding shown
# as a warning; with UTF8 a character that code page 437 lacks fails), an include is
# followed, and a source that does not compile fails the build with the compiler's report.
mkdir -p "$WORK/helpers"
cat > "$WORK/helpers/CMakeLists.txt" << 'END'
cmake_minimum_required(VERSION 3.20)
project(helpers LANGUAGES CXX)
find_package(ORVEX CONFIG REQUIRED)
add_executable(tiny tiny.cpp)
orvex_add_help(tiny book.txt UTF8 WIDTH 60 OUTPUT Book.hlp DEPENDS part.txt)
END
echo 'int main() { return 0; }' > "$WORK/helpers/tiny.cpp"
printf '<Contents>Caf\xc3\xa9\r\n[@include(part.txt)]\r\n' > "$WORK/helpers/book.txt"
printf '%070d\r\n' 0 > "$WORK/helpers/part.txt"
cmake -S "$WORK/helpers" -B "$WORK/helpers/build" -DCMAKE_PREFIX_PATH="$P" > "$WORK/helpers.log" 2>&1 &&
  cmake --build "$WORK/helpers/build" >> "$WORK/helpers.log" 2>&1 ||
  fail "orvex_add_help: $(cat "$WORK/helpers.log")"
[ -s "$WORK/helpers/build/Book.hlp" ] || fail "orvex_add_help wrote no Book.hlp"
grep -q "Help window size .* Not Ok" "$WORK/helpers.log" ||
  fail "WIDTH did not reach the compiler, or its finding was not shown: $(cat "$WORK/helpers.log")"
printf 'Price: 5 \xe2\x82\xac\r\n' > "$WORK/helpers/part.txt"
if cmake --build "$WORK/helpers/build" > "$WORK/helpers.log" 2>&1; then
  fail "a help source that does not compile did not fail the build (UTF8 lost?)"
fi
grep -q "book.txt does not compile" "$WORK/helpers.log" || fail "no report: $(cat "$WORK/helpers.log")"
grep -q "U+20AC cannot be written in code page 437" "$WORK/helpers.log" ||
  fail "the report lacks the compiler's reason: $(cat "$WORK/helpers.log")"

# The same program through pkg-config, and every installed header on its own feet.
export PKG_CONFIG_PATH="$LIB/pkgconfig"
if command -v pkg-config > /dev/null; then
  # shellcheck disable=SC2046,SC2086
  g++ $FLAGS $(pkg-config --cflags orvex) -o "$WORK/by-pkg-config" \
    "$SOURCE/examples/context-help/main.cpp" $(pkg-config --libs orvex) 2> "$WORK/pc.log" ||
    fail "the example did not build through pkg-config: $(head -20 "$WORK/pc.log")"
  (cd "$P/include" && find orvex -name '*.h' | sort | sed 's/.*/#include <&>/') > "$WORK/all.cpp"
  # shellcheck disable=SC2046
  g++ -fsyntax-only $(pkg-config --cflags orvex) "$WORK/all.cpp" 2> "$WORK/headers.log" ||
    fail "the installed headers do not compile alone: $(head -20 "$WORK/headers.log")"
else
  echo "pkg-config missing: its checks skipped"
fi

[ "$failures" = 0 ] && echo "install end to end: all passed"
exit $((failures > 0))
