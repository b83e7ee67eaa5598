#!/usr/bin/env bash
# orview and orvex-edit in Debian's xterm with its stock resources, under a virtual X server,
# typed at through xdotool: Alt+I opens the Index (stock xterm sends an accented letter for
# Alt+letter unless asked for Escape), Alt+S saves in the editor and typing goes on in the
# text, Escape closes, and the terminal's own Alt setting (modes 1036 and 1039) is what it
# was before, whether the user had it off (stock) or on.
# A long topic scrolled by lines and by the wheel shows the right lines in order, in the
# viewer and in the editor (xterm has left and right margins, so only the text's columns are
# moved), and the margins' mode (69) is off again at the end.
# Usage: xterm.sh ORVIEW ORVEX-EDIT MANUAL.HLP ORVCOMP
set -uo pipefail
ORVIEW=$(realpath "$1")
EDIT=$(realpath "$2")
MANUAL=$(realpath "$3")
ORVCOMP=$(realpath "$4")
for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || {
    echo "$tool missing: skipped"
    exit 77
  }
done
WORK=$(mktemp -d /tmp/xterm-e2e-XXXXXX)
XVFB=
XTERM=
cleanup() {
  [ -n "$XTERM" ] && kill "$XTERM" 2>/dev/null
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  screen_text
  failures=$((failures + 1))
}

# A display of our own; X resources and settings of the user's stay out.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "Xvfb did not start: skipped"; exit 77; }
export DISPLAY=":$(head -1 "$WORK/display")"
export HOME=$WORK LC_ALL=C.UTF-8
unset XENVIRONMENT XAPPLRESDIR XFILESEARCHPATH XUSERFILESEARCHPATH STY TMUX ORVEX_MOUSE

# What a terminal's DECRQM says of the Alt modes and of the margins' mode: "1036:2 1039:2 69:2"
# (2 reset, 1 set).
cat >"$WORK/modes.sh" <<'SCRIPT'
modes() {
  local mode reply out=""
  stty raw -echo </dev/tty
  for mode in 1036 1039 69; do
    printf '\033[?%s$p' "$mode" >/dev/tty
    IFS= read -r -d y -t 2 reply </dev/tty
    reply=${reply#*;}
    out="$out $mode:${reply%\$}"
  done
  stty sane </dev/tty
  echo "${out# }"
}
modes >"$1.before"
shift
"$@"
echo $? >"$WORK/status"
modes >"$WORK/after"
SCRIPT

# Runs a command in a new xterm (80 x 25, stock resources but the screen dump key and any
# given); the modes before and after land in $WORK.
start() {
  local extra=$1
  shift
  [ -n "$XTERM" ] && kill "$XTERM" 2>/dev/null
  rm -f "$WORK/status" "$WORK/after" "$WORK/modes.before" "$WORK"/screen*
  # shellcheck disable=SC2086
  xterm -geometry 80x25 $extra \
    -xrm 'XTerm*printFileImmediate: '"$WORK"'/screen' -xrm 'XTerm*printAttributes: 0' \
    -xrm 'XTerm*VT100.translations: #override Ctrl Shift <Key>F10: print-immediate()' \
    -e env WORK="$WORK" bash "$WORK/modes.sh" "$WORK/modes" "$@" &
  XTERM=$!
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$XTERM" 2>/dev/null | head -1)
  [ -n "$window" ] || { fail "no xterm window"; return 1; }
  xdotool windowfocus --sync "$window" mousemove --window "$window" 20 20
}
# The screen's text now, as xterm prints it.
screen_text() {
  rm -f "$WORK"/screen*
  xdotool key ctrl+shift+F10 2>/dev/null
  for _ in $(seq 20); do
    compgen -G "$WORK/screen*" >/dev/null && { sleep 0.1; cat "$WORK"/screen*; return; }
    sleep 0.05
  done
}
wait_for() {
  for _ in $(seq 50); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  fail "\"$1\" never shown"
  return 1
}
# The program ended with this exit code and gave the Alt modes back as they were.
ended() {
  for _ in $(seq 50); do
    [ -f "$WORK/after" ] && break
    sleep 0.2
  done
  [ -f "$WORK/after" ] || { fail "the program did not end"; return; }
  [ "$(cat "$WORK/status")" = "$1" ] || fail "exit code $(cat "$WORK/status"), not $1"
  [ "$(cat "$WORK/after")" = "$2" ] || fail "Alt modes $(cat "$WORK/after") at the end, not $2"
  [ "$(cat "$WORK/modes.before")" = "$2" ] || fail "Alt modes $(cat "$WORK/modes.before") at the start, not $2"
}
key() {
  xdotool key "$@"
  sleep 0.3
}

# The viewer: Alt+I opens the Index, Alt+C the Contents again, Escape ends it.
start "" "$ORVIEW" "$MANUAL"
wait_for "Welcome to ORVEX Help"
key alt+i
wait_for "Index   "
screen_text | sed -n 5p | grep -qF "Index" || fail "Alt+I did not open the Index"
key alt+c
wait_for "Welcome to ORVEX Help"
key Escape
ended 0 "1036:2 1039:2 69:2"

# The editor: typing, Alt+S saves and the keys still go to the text, Escape ends it.
printf 'one\r\n' >"$WORK/notes.txt"
start "" "$EDIT" "$WORK/notes.txt"
wait_for "notes.txt"
xdotool type --delay 50 "ab"
key alt+s
for _ in $(seq 20); do [ "$(head -c 5 "$WORK/notes.txt")" = "abone" ] && break; sleep 0.1; done
[ "$(head -c 5 "$WORK/notes.txt")" = "abone" ] || fail "Alt+S did not save ($(head -c 20 "$WORK/notes.txt"))"
xdotool type --delay 50 "c"
wait_for "abcone"
key alt+s
for _ in $(seq 20); do [ "$(head -c 6 "$WORK/notes.txt")" = "abcone" ] && break; sleep 0.1; done
[ "$(head -c 6 "$WORK/notes.txt")" = "abcone" ] || fail "the second Alt+S did not save"
key Escape
ended 0 "1036:2 1039:2 69:2"

# A user who asked xterm for Escape with Alt keeps it.
start "-xrm XTerm*metaSendsEscape:true" "$ORVIEW" "$MANUAL"
wait_for "Welcome to ORVEX Help"
key Escape
ended 0 "1036:1 1039:2 69:2"

# A long topic, shown and scrolled; its rows checked against the plain text.
"$(dirname "$(realpath "$0")")/../../bench/long_topic.sh" "$WORK/long.txt" "$WORK/plain.txt"
"$ORVCOMP" "$WORK/long.txt" "$WORK/long.hlp" </dev/null >/dev/null || fail "the topic did not compile"
# shellcheck source=../topic_rows.sh
. "$(dirname "$(realpath "$0")")/../topic_rows.sh"
check_rows() {
  topic_rows "$1" "$WORK/plain.txt" < <(screen_text) || return
  echo "$1: lines $FIRST to $LAST"
}
presses() {  # KEY TIMES
  # shellcheck disable=SC2046
  xdotool key --delay 40 $(for _ in $(seq "$2"); do printf '%s ' "$1"; done)
  sleep 0.5
}
wheel() {  # BUTTON (4 up, 5 down) TIMES, over the text
  xdotool mousemove --window "$(xdotool search --onlyvisible --pid "$XTERM" | head -1)" 300 200
  for _ in $(seq "$2"); do
    xdotool click "$1"
    sleep 0.1
  done
  sleep 0.5
}
scroll_through() {
  local what=$1
  presses Down 30
  check_rows "$what, 30 down" || return
  [ "$FIRST" -gt 5 ] || fail "$what: 30 lines down shows line $FIRST first"
  presses Up 30
  check_rows "$what, 30 up" || return
  wheel 5 4
  check_rows "$what, wheel down" || return
  wheel 4 2
  check_rows "$what, wheel up" || return
}
start "" "$ORVIEW" "$WORK/long.hlp"
wait_for "Line 1:" && scroll_through "orview"
key Escape
ended 0 "1036:2 1039:2 69:2"
cp "$WORK/plain.txt" "$WORK/edit.txt"
start "" "$EDIT" "$WORK/edit.txt"
wait_for "Line 1:" && scroll_through "orvex-edit"
key Escape
ended 0 "1036:2 1039:2 69:2"

[ "$failures" -eq 0 ] || exit 1
echo "xterm checks passed"
