#!/usr/bin/env bash
# orvex-edit end to end in a real terminal (tmux): typing, selecting, copying, pasting (also by
# Ctrl+C, Ctrl+X, Ctrl+V and from the terminal), saving byte for byte, the unsaved-changes
# question, a failed save that keeps the old file, the usage page.
# Usage: orvex_edit_tmux.sh PATH/TO/orvex-edit
set -uo pipefail
EDIT=$(realpath "$1")
E2E_NAME=orvex-edit-e2e
PROGRAM="the editor"
# shellcheck source=../tmux_helpers.sh
. "$(dirname "$0")/../tmux_helpers.sh"

# Starts the editor on a file in the work folder; its exit code lands in $WORK/status.
# A prefix (a command and its arguments) may run it as another user.
start() {
  run_in_tmux "$* $EDIT $FILE"
  wait_for "Line 1"
}
# The file holds exactly these bytes (printf format).
expect_bytes() {
  local want
  want=$(printf "$2" | od -An -c)
  local got
  got=$(od -An -c "$1")
  [ "$got" = "$want" ] || fail "bytes of $1:$got
  wanted:$want"
}

# Usage page without a name and with /?.
"$EDIT" > "$WORK/usage" || fail "usage exit code"
grep -q "Usage: orvex-edit FILE" "$WORK/usage" || fail "no usage page"
"$EDIT" /? | cmp -s - "$WORK/usage" || fail "/? differs"

# A new file: typed, a line copied and pasted, saved with F2; trailing blanks dropped, CR LF.
FILE=new.txt
start
keys "first line" Enter "second"
keys Home S-End C-IC
keys C-Home S-IC
keys C-End Enter "end   "
keys F2
wait_gone "Changed"
expect_bytes "$WORK/new.txt" 'secondfirst line\r\nsecond\r\nend\r\n'

# Changes and Escape: the question; Escape answers Cancel, Alt+N leaves without saving.
keys "x"
keys Escape
wait_for "Save changes?"
keys Escape
wait_gone "Save changes?"
[ -f "$WORK/status" ] && fail "Cancel ended the editor"
keys Escape
wait_for "Save changes?"
keys M-n
wait_exit 0
expect_bytes "$WORK/new.txt" 'secondfirst line\r\nsecond\r\nend\r\n'

# Enter answers Yes: saved, then the editor ends. Tabs of a loaded file become spaces.
printf 'a\tb  \r\nlast without line end' > "$WORK/tabs.txt"
FILE=tabs.txt
start
keys "y"
keys M-c
wait_for "Save changes?"
keys Enter
wait_exit 0
expect_bytes "$WORK/tabs.txt" 'ya       b\r\nlast without line end\r\n'

# A terminal paste arrives as one text, without the indentation typed lines would get.
printf '    indented\r\n' > "$WORK/paste.txt"
FILE=paste.txt
start
keys C-End End Enter
T set-buffer -b e2e "$(printf 'one\ntwo')"
T paste-buffer -p -b e2e -t e2e
sleep 0.5
keys F2
wait_gone "Changed"
expect_bytes "$WORK/paste.txt" '    indented\r\n    one\r\ntwo\r\n'
keys Escape
wait_exit 0

# Ctrl+C, Ctrl+X and Ctrl+V as the terminal sends them (03h, 18h, 16h): Ctrl+V leaves the
# cursor before the pasted text, as Shift+Insert does; after a terminal paste typing follows it.
printf 'alpha beta\r\n' > "$WORK/keys.txt"
FILE=keys.txt
start
keys S-End C-c End C-v "!"
keys Home S-Right S-Right C-x End C-v
T set-buffer -b e2e "XY"
T paste-buffer -p -b e2e -t e2e
sleep 0.5
keys "z" F2
wait_gone "Changed"
expect_bytes "$WORK/keys.txt" 'pha beta!alpha betaXYzal\r\n'
keys Escape
wait_exit 0

# Lines longer than 255 characters are kept whole; beyond 4096 the file is refused.
long=$(printf '%0300d' 0)
printf '%s\r\nshort\r\n' "$long" > "$WORK/long.txt"
FILE=long.txt
start
keys F2
sleep 0.5
keys Escape
wait_exit 0
expect_bytes "$WORK/long.txt" "$long\\r\\nshort\\r\\n"
printf '%05000d\r\n' 0 > "$WORK/huge.txt"
"$EDIT" "$WORK/huge.txt" 2> "$WORK/err" && fail "a line over 4096 characters was opened"
grep -q "longer than 4096" "$WORK/err" || fail "no reason for the long line: $(cat "$WORK/err")"

# The wheel scrolls the text by three lines (an SGR wheel report from the terminal).
seq 1 100 | sed 's/$/\r/' > "$WORK/many.txt"
FILE=many.txt
start
T send-keys -t e2e -l $'\e[<65;10;5M'
sleep 0.5
T capture-pane -p -t e2e | sed -n 3p | grep -q '^││4 ' || fail "the wheel did not scroll down"
T send-keys -t e2e -l $'\e[<64;10;5M'
sleep 0.5
T capture-pane -p -t e2e | sed -n 3p | grep -q '^││1 ' || fail "the wheel did not scroll up"
keys Escape
wait_exit 0

# Alt+F4 and the close box ask too; a click on "No" leaves without saving.
start
keys "z"
keys M-F4
wait_for "Save changes?"
keys Escape
wait_gone "Save changes?"
T send-keys -t e2e -l $'\e[<0;1;1M'
sleep 0.2
T send-keys -t e2e -l $'\e[<0;1;1m'
wait_for "Save changes?"
# "No" stands on row 14, columns 35 to 44.
T send-keys -t e2e -l $'\e[<0;38;14M'
sleep 0.2
T send-keys -t e2e -l $'\e[<0;38;14m'
wait_exit 0
head -c 3 "$WORK/many.txt" | od -An -c | grep -q '1  \\r  \\n' || fail "many.txt changed"

# No changes: Close ends at once.
start
keys Escape
wait_exit 0

# A failed save in a read-only folder: the reason shown, the old file whole, the text kept.
mkdir "$WORK/ro"
printf 'old text\r\n' > "$WORK/ro/keep.txt"
FILE=ro/keep.txt
prefix=""
editor=$EDIT
skip_reason=""
if [ "$(id -u)" = 0 ]; then
  # Root writes anywhere: the check runs as nobody. The build may lie in a folder nobody
  # cannot enter (a private home, a mktemp -d folder), so nobody gets a copy of the editor in
  # the work folder; the editor carries its data, and ORVEX.DAT goes along where there is one.
  if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    chmod 755 "$WORK"
    mkdir "$WORK/bin"
    cp "$EDIT" "$WORK/bin/"
    [ -f "$(dirname "$EDIT")/ORVEX.DAT" ] && cp "$(dirname "$EDIT")/ORVEX.DAT" "$WORK/bin/"
    chmod -R a+rX "$WORK/bin"
    editor="$WORK/bin/$(basename "$EDIT")"
    chown -R nobody "$WORK/ro"
    prefix="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
    $prefix "$editor" /? >/dev/null 2>&1 ||
      skip_reason="nobody cannot run a copy of the editor in $WORK"
  else
    skip_reason="root, and no other user to run the editor as (setpriv or nobody missing)"
  fi
fi
if [ -z "$skip_reason" ]; then
  chmod 555 "$WORK/ro"
  EDIT=$editor
  start $prefix
  keys "new "
  keys F2
  wait_for "was not saved"
  wait_for "Permission denied."
  expect_bytes "$WORK/ro/keep.txt" 'old text\r\n'
  keys Enter
  wait_gone "was not saved"
  wait_for "new old text"
  keys Escape
  wait_for "Save changes?"
  keys Enter
  wait_for "was not saved"
  [ -f "$WORK/status" ] && fail "a failed save on Yes ended the editor"
  keys Enter
  keys Escape
  wait_for "Save changes?"
  keys M-n
  wait_exit 0
  expect_bytes "$WORK/ro/keep.txt" 'old text\r\n'
  [ "$(ls -A "$WORK/ro")" = "keep.txt" ] || fail "files left in the folder: $(ls -A "$WORK/ro")"
else
  echo "read-only folder check skipped: $skip_reason"
fi

# A file with a zero byte in its text is refused rather than cut on saving.
printf 'a\0b\r\n' > "$WORK/zero.txt"
"$EDIT" "$WORK/zero.txt" 2> "$WORK/err" && fail "a file with a zero byte was opened"
grep -q "zero bytes" "$WORK/err" || fail "no reason for the zero byte: $(cat "$WORK/err")"

[ "$failures" = 0 ] && echo "orvex-edit end to end: all passed"
exit $((failures > 0))
