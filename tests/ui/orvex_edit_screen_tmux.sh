#!/usr/bin/env bash
# orvex-edit and the terminal around it, end to end in tmux: typing right after a command goes
# to the text; the window follows a resize keeping the text, cursor and an open question; below
# 40 x 10 a note stands in for it; the file's name in the title is shown as the system names it.
# Usage: orvex_edit_screen_tmux.sh PATH/TO/orvex-edit
set -uo pipefail
EDIT=$(realpath "$1")
E2E_NAME=orvex-edit-screen-e2e
PROGRAM="the editor"
# shellcheck source=../tmux_helpers.sh
. "$(dirname "$0")/../tmux_helpers.sh"

cursor() { T display -p -t e2e '#{cursor_x},#{cursor_y}'; }
resize() {
  T resize-window -t e2e -x "$1" -y "$2"
  sleep 0.5
}
row() { T capture-pane -p -t e2e | sed -n "${1}p"; }

# Keys right after Alt+S, after the question answered Cancel and after the manual closed
# land in the text.
mkdir "$WORK/ümlaut dir"
run_in_tmux "$EDIT 'ümlaut dir/notes.txt'"
wait_for "Line 1"
wait_for "ümlaut dir/notes.txt" 1
row 1 | grep -qF "├╝" && fail "UTF-8 bytes of the name shown one by one"
keys "one"
keys M-s
wait_gone "Changed"
keys "abc"
wait_for "oneabc"
[ -f "$WORK/status" ] && fail "typing after Alt+S ended the editor"
keys Escape
wait_for "Save changes?"
keys Escape
wait_gone "Save changes?"
keys "d"
wait_for "oneabcd"
keys F1
wait_for "ORVEX Help"
keys Escape
wait_gone "Help file not found"
keys "e"
wait_for "oneabcde"

# A resize: the window fills the new size, the text and the cursor stay.
before=$(cursor)
resize 100 30
row 30 | grep -q '└' || fail "window not 30 rows high"
row 29 | grep -qF "Line 1  Column 9" || fail "status not on row 29: $(row 29)"
wait_for "oneabcde"
[ "$(cursor)" = "$before" ] || fail "cursor $(cursor) after resize, not $before"
# An open question stays open, centred, through a resize.
keys Escape
wait_for "Save changes?"
resize 60 20
wait_for "Save changes?"
keys Escape
wait_gone "Save changes?"
# Below 40 x 10: the note; the keys typed then do not reach the text.
resize 30 8
wait_for "Terminal too small"
wait_for "at least 40 x 10"
keys "zzz"
resize 80 25
wait_gone "Terminal too small"
wait_for "oneabcde"
T capture-pane -p -t e2e | grep -qF "zzz" && fail "keys typed under the note reached the text"
keys F2
wait_gone "Changed"
keys Escape
wait_exit 0
[ "$(od -An -c "$WORK/ümlaut dir/notes.txt" | tr -d ' ')" = 'oneabcde\r\n' ] ||
  fail "notes.txt: $(od -An -c "$WORK/ümlaut dir/notes.txt")"

# Started in a terminal too small: the note first, the window once it grows.
run_in_tmux "sleep 1; $EDIT small.txt"
resize 36 9
wait_for "Terminal too small"
resize 80 25
wait_for "Line 1"
keys Escape
wait_exit 0

[ "$failures" = 0 ] && echo "orvex-edit screen end to end: all passed"
exit $((failures > 0))
