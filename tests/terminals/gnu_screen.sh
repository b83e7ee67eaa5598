#!/usr/bin/env bash
# orview and orvex-edit inside GNU screen with its default settings (in a tmux terminal): a
# single Escape does what Escape does, Escape then a letter a moment later is never
# Alt+letter, and leaving clears the screen, which keeps no second screen by default.
# ("A moment" is past screen's own wait for the rest of a key after an Escape, its
# maptimeout of 300 ms: a key within it comes glued to the Escape, as Alt+key does.)
# Usage: gnu_screen.sh ORVIEW ORVEX-EDIT MANUAL.HLP
set -uo pipefail
ORVIEW=$(realpath "$1")
EDIT=$(realpath "$2")
MANUAL=$(realpath "$3")
command -v screen >/dev/null || {
  echo "GNU screen missing: skipped"
  exit 77
}
E2E_NAME=screen-e2e
# shellcheck source=../tmux_helpers.sh
. "$(dirname "$0")/../tmux_helpers.sh"
mkdir -m 700 "$WORK/sockets"
# A screen whose terminal went away detaches and lives on: end every session of ours.
quit_screens() {
  local socket
  for socket in "$WORK"/sockets/*; do
    [ -e "$socket" ] && SCREENDIR=$WORK/sockets screen -S "${socket##*/}" -X quit 2>/dev/null
  done
}
trap 'quit_screens; cleanup' EXIT

# Runs a command line inside GNU screen (no settings of the user's) in a new 80 x 25 tmux
# terminal; its exit code lands in $WORK/status.
start_in_screen() {
  rm -f "$WORK/status"
  quit_screens
  T kill-server 2>/dev/null
  RUN=$((RUN + 1))
  SOCKET="$E2E_NAME-$$-$RUN"
  T new-session -d -s e2e -x 80 -y 25 -c "$WORK" \
    "env -u STY HOME=$WORK SCREENDIR=$WORK/sockets screen -q sh -c '$1; echo \$? > $WORK/status; exec sleep 30'"
}
# The program ended within two seconds, with this exit code.
ended_at_once() {
  for _ in $(seq 20); do
    [ -f "$WORK/status" ] && { [ "$(cat "$WORK/status")" = "$1" ] || fail "exit code $(cat "$WORK/status"), not $1"; return; }
    sleep 0.1
  done
  fail "$2"
}

# A single Escape closes the viewer at once; its last frame is not left behind.
start_in_screen "$ORVIEW $MANUAL"
wait_for "Welcome to ORVEX Help"
T send-keys -t e2e Escape
ended_at_once 0 "a single Escape did not close the viewer"
sleep 0.3
T capture-pane -p -t e2e | grep -qF "Contents" && fail "the viewer's last frame stayed on the screen"

# Escape, then i a moment later: the viewer closes; the Index never opens.
start_in_screen "$ORVIEW $MANUAL"
wait_for "Welcome to ORVEX Help"
T send-keys -t e2e Escape
sleep 0.6
T send-keys -t e2e i
ended_at_once 0 "Escape then i did not close the viewer"
T capture-pane -p -t e2e | grep -qF "Index" && fail "Escape then i opened the Index"

# In the editor, Escape then s a moment later asks about the changes and never saves.
printf 'one\r\n' >"$WORK/notes.txt"
start_in_screen "$EDIT notes.txt"
wait_for "notes.txt"
keys x
wait_for "Changed"
T send-keys -t e2e Escape
sleep 0.6
T send-keys -t e2e s
wait_for "Save changes?"
sleep 0.3
[ "$(cat "$WORK/notes.txt")" = $'one\r' ] || fail "Escape then s saved the file"
keys n
ended_at_once 0 "No did not close the editor"
[ "$(cat "$WORK/notes.txt")" = $'one\r' ] || fail "the file changed"

[ "$failures" -eq 0 ] || exit 1
echo "GNU screen checks passed"
