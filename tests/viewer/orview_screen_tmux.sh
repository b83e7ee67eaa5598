#!/usr/bin/env bash
# orview and the terminal around it, end to end in tmux: a file name shown as the system names
# it, a terminal below the smallest size showing a centred note instead of a cut-off window
# (also at the start), the window back with its place once the terminal is large enough, and
# Escape ending the viewer from the note; the buttons' letters in Greek and German.
# Usage: orview_screen_tmux.sh ORVIEW MANUAL.HLP
set -uo pipefail
ORVIEW=$(realpath "$1")
MANUAL=$(realpath "$2")
E2E_NAME=orview-screen-e2e
PROGRAM="the viewer"
# shellcheck source=../tmux_helpers.sh
. "$(dirname "$0")/../tmux_helpers.sh"

cursor() { T display -p -t e2e '#{cursor_x},#{cursor_y}'; }
# The terminal takes a new size; the viewer follows within a moment.
resize() {
  T resize-window -t e2e -x "$1" -y "$2"
  sleep 0.5
}

# A folder with a non-ASCII name: the caption shows its letters, not their UTF-8 bytes.
mkdir "$WORK/ümlaut dir"
run_in_tmux "cd '$WORK/ümlaut dir' && $ORVIEW nothere"
wait_for "Help file not found."
wait_for "ümlaut dir/nothere.HLP" 5
T capture-pane -p -t e2e | grep -qF "├╝" && fail "UTF-8 bytes shown one by one"
keys Escape
wait_exit 0

# Below 40 x 10 a note stands in for the window; large enough again, the window comes back
# as it was.
run_in_tmux "$ORVIEW $MANUAL"
wait_for "ORVEX Help manual" 5
keys Down Down Down
before=$(cursor)
resize 30 8
wait_for "Terminal too small" 4
wait_for "at least 40 x 10" 5
T capture-pane -p -t e2e | grep -qF "Contents" && fail "the window shows beside the note"
resize 60 9
wait_for "Terminal too small" 4
resize 80 25
wait_gone "Terminal too small"
wait_for "ORVEX Help manual" 5
wait_for "Next" 3
[ "$(cursor)" = "$before" ] || fail "cursor $(cursor) after the note, not $before"
# Escape from the note ends the viewer.
resize 20 5
wait_for "Terminal too" 2
keys Escape
wait_exit 0

# Started in a terminal too small: the note at once; the window once it grows.
run_in_tmux "sleep 1; $ORVIEW $MANUAL"
resize 36 12
wait_for "Terminal too small" 6
resize 80 25
wait_for "ORVEX Help manual" 5
keys Escape
wait_exit 0

# The buttons answer Alt and the highlighted letter of the language: in Greek Next has its own
# letter N, and Contents E; in German Alt+Z is Back.
run_in_tmux "env LANG=el_GR.UTF-8 $ORVIEW $MANUAL"
wait_for "ORVEX Help manual" 5
keys M-n
wait_for "What ORVEX Help is" 5
keys M-e
wait_for "ORVEX Help manual" 5
keys Escape
wait_exit 0
run_in_tmux "env LANG=de_DE.UTF-8 $ORVIEW $MANUAL"
wait_for "ORVEX Help manual" 5
keys M-n
wait_for "What ORVEX Help is" 5
keys M-z
wait_for "ORVEX Help manual" 5
keys Escape
wait_exit 0

[ "$failures" = 0 ] && echo "orview screen end to end: all passed"
exit $((failures > 0))
