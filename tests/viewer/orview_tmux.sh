#!/usr/bin/env bash
# orview end to end in a real terminal (tmux), on the bundled manual: the first screen, Tab and
# Enter, Back to the same cursor, Alt+N/Alt+P, Alt+I, a double click on a link, a resize that
# keeps the place, the three messages, Escape with exit code 0 and the terminal given back;
# and F1 in orvex-edit, which shows the manual over the editor and leaves the text as it was.
# Usage: orview_tmux.sh ORVIEW ORVCOMP ORVEX-EDIT MANUAL.HLP
set -uo pipefail
ORVIEW=$(realpath "$1")
ORVCOMP=$(realpath "$2")
EDIT=$(realpath "$3")
MANUAL=$(realpath "$4")
E2E_NAME=orview-e2e
# shellcheck source=../tmux_helpers.sh
. "$(dirname "$0")/../tmux_helpers.sh"

# Runs a command line in a new 80 x 25 terminal; its exit code lands in $WORK/status.
start() { run_in_tmux "$*"; }
# The caption of the text area: row 5 of the window.
caption_is() {
  for _ in $(seq 100); do
    T capture-pane -p -t e2e | sed -n 5p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "caption is not \"$1\""
}
cursor() { T display -p -t e2e '#{cursor_x},#{cursor_y}'; }
# A left click at a cell (columns and rows from 1), as the terminal reports it.
click() {
  T send-keys -t e2e -l $'\e[<0;'"$1;$2M"
  sleep 0.05
  T send-keys -t e2e -l $'\e[<0;'"$1;$2m"
}
# Two clicks 50 ms apart, well within the 200 ms of a double click.
double_click() {
  local press=$'\e[<0;'"$1;$2M" release=$'\e[<0;'"$1;$2m"
  T send-keys -t e2e -l "$press$release"
  sleep 0.05
  T send-keys -t e2e -l "$press$release"
}

# The first screen: the Contents topic, the buttons, the first text line.
start "$ORVIEW $MANUAL"
caption_is "ORVEX Help manual"
wait_for "Contents"
wait_for "Welcome to ORVEX Help"
T capture-pane -p -t e2e | sed -n 1p | grep -qF "ORVEX Help" || fail "no title"
[ "$(T display -p -t e2e '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"

# Tab to the first link, Enter follows it, Back returns with the cursor where it was.
keys Tab
at_link=$(cursor)
keys Enter
caption_is "What ORVEX Help is"
keys M-b
caption_is "ORVEX Help manual"
[ "$(cursor)" = "$at_link" ] || fail "cursor $(cursor) after Back, not $at_link"

# The chain and the Index by their hot keys.
keys M-n
caption_is "What ORVEX Help is"
keys M-n
caption_is "A first help file"
keys M-p
caption_is "What ORVEX Help is"
keys M-i
caption_is "Index"
keys M-c
caption_is "ORVEX Help manual"

# A double click on "A first help file" (Contents line 7: row 12, from column 6).
double_click 8 12
caption_is "A first help file"
keys M-b
caption_is "ORVEX Help manual"

# A resize lays the window out again at the same place; Back still works after it.
keys Down Down Down
before=$(cursor)
T resize-window -t e2e -x 100 -y 30
sleep 0.5
caption_is "ORVEX Help manual"
T capture-pane -p -t e2e | sed -n 30p | grep -q '└' || fail "window not 30 rows"
[ "$(cursor)" = "$before" ] || fail "cursor $(cursor) after resize, not $before"
T resize-window -t e2e -x 80 -y 25
sleep 0.5
[ "$(cursor)" = "$before" ] || fail "cursor $(cursor) after the second resize, not $before"

# Escape ends the viewer with exit code 0 and gives the terminal back.
keys Escape
wait_exit 0
[ "$(T display -p -t e2e '#{alternate_on}')" = 0 ] || fail "alternate screen still on"
[ "$(T display -p -t e2e '#{mouse_any_flag}#{mouse_sgr_flag}')" = 00 ] || fail "mouse still on"
[ "$(T display -p -t e2e '#{cursor_flag}')" = 1 ] || fail "cursor still hidden"

# The three messages.
start "$ORVIEW $WORK/missing"
wait_for "Help file not found."
caption_is "$WORK/missing.HLP"
keys Escape
wait_exit 0
printf 'QXHLP39 but not a help file' > "$WORK/bad.hlp"
start "$ORVIEW bad.hlp"
wait_for "Invalid help file."
keys M-F4
wait_exit 0
printf '<Contents>Links\r\n[..nowhere]<Missing>\r\n' > "$WORK/links.txt"
(cd "$WORK" && "$ORVCOMP" links.txt links.hlp > /dev/null) || fail "links.txt did not compile"
start "$ORVIEW links"
caption_is "Links"
keys Tab Enter
wait_for "No help available on this topic."
keys M-b
caption_is "Links"
click 1 1  # the close box
wait_exit 0

# F1 in orvex-edit: the manual over the editor; Escape returns to the text as it was.
printf 'hello\r\n' > "$WORK/text.txt"
start "$EDIT text.txt"
wait_for "Line 1"
keys x
keys F1
caption_is "ORVEX Help manual"
keys Tab Enter
caption_is "What ORVEX Help is"
keys Escape
wait_for "xhello"
wait_for "Changed"
keys F2
keys Escape
wait_exit 0
[ "$(od -An -c "$WORK/text.txt" | tr -d ' ')" = 'xhello\r\n' ] || fail "text.txt: $(od -An -c "$WORK/text.txt")"

[ "$failures" = 0 ] || exit 1
echo "orview end to end: all checks passed"
