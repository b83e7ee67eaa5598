#!/usr/bin/env bash
# The first-program guide (docs/library-guide.md) taken at its word: its samples are cut out
# of it and built outside the tree against an installed package only, as a reader would;
# the notes program and hello run in tmux, the four mistakes print the reports the guide
# shows. The manual's copy of hello.cpp is the guide's, and help_window.h brings nothing of
# the help file reader.
# Usage: guide_program.sh BUILD-FOLDER SOURCE-FOLDER "EXTRA COMPILER FLAGS"
set -uo pipefail
BUILD=$(realpath "$1")
SOURCE=$(realpath "$2")
FLAGS=${3:-}
E2E_NAME=orvex-guide
PROGRAM="the guide's program"
GUIDE="$SOURCE/docs/library-guide.md"
MANUAL="$SOURCE/docs/manual/library.txt"
# shellcheck source=../tmux_helpers.sh
. "$SOURCE/tests/tmux_helpers.sh"

# Installed into a temporary root, then moved: nothing may lead back to the build.
DESTDIR="$WORK/root" cmake --install "$BUILD" --prefix /usr > "$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; echo "FAIL: the install failed"; exit 1; }
mv "$WORK/root/usr" "$WORK/prefix"
P="$WORK/prefix"
LIB=$(dirname "$(find "$P/lib" -name liborvex_ui.a | head -1)")
export PKG_CONFIG_PATH="$LIB/pkgconfig"

# The samples: a fenced block whose first line is a comment naming a file ("// hello.cpp:
# ...", "# CMakeLists.txt: ...", "; notes.txt: ...") is that file. The text block after a
# mistake's program is the report it prints.
G="$WORK/guide"
mkdir -p "$G"
awk -v out="$G" '
  /^```/ {
    if (inblock) { inblock = 0; file = ""; next }
    inblock = 1; lang = substr($0, 4); first = 1; file = ""
    if (lang == "text" && last ~ /^mistake-.*\.cpp$/) {
      file = out "/" last ".expected"; first = 0; last = ""
    }
    next
  }
  inblock && first {
    first = 0
    if (match($0, /^(\/\/|#|;) [A-Za-z0-9_.-]+\.(cpp|txt)/)) {
      name = substr($0, RSTART, RLENGTH)
      sub(/^(\/\/|#|;) /, "", name)
      file = out "/" name; last = name
      print name >> (out "/files")
    } else if (lang == "cpp") {
      print "a cpp block without a file name: " $0 >> (out "/files")
    }
  }
  inblock && file != "" { print > file }
' "$GUIDE"
if grep "without a file name" "$G/files"; then fail "every C++ sample of the guide must be a named file"; fi
for file in hello.cpp notes.cpp notes.txt CMakeLists.txt; do
  [ -s "$G/$file" ] || fail "the guide has no $file"
done
mistakes=$(grep -c '^mistake-.*\.cpp$' "$G/files")
[ "$mistakes" = 4 ] || fail "the guide shows $mistakes mistakes, not the four"

# The manual (CR LF) shows hello.cpp too, indented by two blanks: the same lines.
tr -d '\r' < "$MANUAL" | awk '/^  \/\/ hello\.cpp/ { on = 1 } on && /^[^ ]/ { exit } on { print }' |
  sed -e 's/^  //' -e '${/^$/d}' > "$WORK/manual-hello.cpp"
diff -u "$G/hello.cpp" "$WORK/manual-hello.cpp" > "$WORK/hello.diff" ||
  fail "the manual's hello.cpp is not the guide's: $(cat "$WORK/hello.diff")"

# The notes program, by the guide's CMakeLists.txt.
cmake -S "$G" -B "$G/build" -DCMAKE_PREFIX_PATH="$P" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_BUILD_TYPE=Debug > "$WORK/notes.log" 2>&1 &&
  cmake --build "$G/build" -j 2 >> "$WORK/notes.log" 2>&1 ||
  fail "the notes program did not build: $(tail -40 "$WORK/notes.log")"
[ -s "$G/build/notes.hlp" ] || fail "orvex_add_help wrote no notes.hlp"
[ -s "$G/build/ORVEX.DAT" ] || fail "orvex_add_data put no ORVEX.DAT beside the program"
# Built again in a terminal after the help source changed: the compiler clears a terminal
# before its report, but not the build's.
run_in_tmux "echo Before the build; touch $G/notes.txt; cmake --build $G/build; echo Build done"
wait_for "Build done"
wait_for "Before the build"

# hello and the mistakes, by the guide's pkg-config line, the data file copied beside them.
for source in hello.cpp $(grep '^mistake-.*\.cpp$' "$G/files"); do
  # shellcheck disable=SC2046,SC2086
  g++ $FLAGS $(pkg-config --cflags orvex) "$G/$source" $(pkg-config --libs orvex) \
    -o "$G/${source%.cpp}" 2> "$WORK/$source.log" ||
    fail "$source did not build: $(head -20 "$WORK/$source.log")"
done
cp "$P/share/orvex/ORVEX.DAT" "$G/"

# The notes program: F1 on each control shows its topic, Alt+C runs the lambda that counts,
# Escape presses Quit.
run_in_tmux "cd $G && build/notes"
wait_for "Type your notes here."
keys F1
wait_for "Clear empties the text."
keys Escape
wait_gone "Clear empties the text."
keys Tab
keys F1
wait_for "Quit ends the program"
keys Escape
wait_gone "Quit ends the program"
keys Tab
keys F1
wait_for "Write your notes here."
keys Escape
wait_gone "Write your notes here."
keys a b c
wait_for "abcType your notes here."
keys M-c
wait_for "Notes, cleared 1"
wait_gone "abcType your notes here."
keys M-c
wait_for "Notes, cleared 2"
keys Escape
wait_exit 0

run_in_tmux "cd $G && ./hello"
wait_for "Hello"
keys Enter
wait_exit 0

# Each mistake stops the program with the report the guide shows; the line of the check
# may move between versions.
normal() { sed -E 's/^([a-z]+) \([0-9]+\)$/\1 (N)/' "$1"; }
for source in $(grep '^mistake-.*\.cpp$' "$G/files"); do
  program="$G/${source%.cpp}"
  (cd "$G" && "$program" < /dev/null > /dev/null 2> "$program.err")
  code=$?
  [ "$code" = 1 ] || fail "$source: exit code $code, not 1"
  [ -s "$G/$source.expected" ] || { fail "$source: the guide shows no report"; continue; }
  diff -u <(normal "$G/$source.expected") <(normal "$program.err") > "$program.diff" ||
    fail "$source: not the report the guide shows: $(cat "$program.diff")"
done

# The guide's table of rules says what the reports say: every rule the library checks, in
# the words of the line that follows its report.
sed -n 's/^| `\([a-z]*\) \([0-9]*\)` | \(.*\) |$/\1 \2|\3/p' "$GUIDE" > "$WORK/rules.txt"
expected_rules="tobject 0,tobject 1,tobject 2,tobject 3,tobject 4,tobject 15,tobject 30,tgroup 6,\
twindow 0,twindow 10,twindow 11,tpushbut 0,tpushbut 17,tapplica 0,tapplica 9,tapplica 21,\
tapplica 22,tapplica 23,tapplica 24,tapplica 26,tapplica 27,tapplica 29,tapplica 32,ttextzn 0,\
ttextzn 31,thelptz 0"
[ "$(cut -d'|' -f1 "$WORK/rules.txt" | paste -sd,)" = "$expected_rules" ] ||
  fail "the guide's table does not list every rule: $(cut -d'|' -f1 "$WORK/rules.txt" | paste -sd,)"
{
  echo '#include <orvex/platform/fatal.h>'
  echo '#include <cstdio>'
  echo 'int main() {'
  while IFS='|' read -r rule _; do
    echo "  std::puts(orvex::FatalRuleText(${rule#* }, \"${rule% *}\", 0).c_str());"
  done < "$WORK/rules.txt"
  echo '}'
} > "$WORK/rules.cpp"
# shellcheck disable=SC2046,SC2086
g++ $FLAGS $(pkg-config --cflags orvex) "$WORK/rules.cpp" $(pkg-config --libs orvex) \
  -o "$WORK/rules" 2> "$WORK/rules.log" || fail "the rules program: $(head "$WORK/rules.log")"
"$WORK/rules" > "$WORK/rules.out"
sed 's/|/: /' "$WORK/rules.txt" | sed 's/`//g' > "$WORK/rules.guide"
# The text zone's code 0 has one rule per check: the guide's row sums them up.
diff -u <(grep -v '^ttextzn 0' "$WORK/rules.guide") <(grep -v '^ttextzn 0' "$WORK/rules.out") \
  > "$WORK/rules.diff" || fail "the guide's rules are not the reports' words: $(cat "$WORK/rules.diff")"

# help_window.h is what a program uses: nothing of the help file reader comes with it.
echo '#include <orvex/ui/help_window.h>' > "$WORK/lean.cpp"
# shellcheck disable=SC2046
g++ -std=c++20 -MM $(pkg-config --cflags orvex) "$WORK/lean.cpp" > "$WORK/lean.deps" 2>&1 ||
  fail "help_window.h does not compile alone: $(cat "$WORK/lean.deps")"
if grep -q "helpfile/\|help_text_zone" "$WORK/lean.deps"; then
  fail "help_window.h brings the help file reader: $(tr ' ' '\n' < "$WORK/lean.deps" | grep helpfile)"
fi

[ "$failures" = 0 ] && echo "the guide's programs: all passed"
exit $((failures > 0))
