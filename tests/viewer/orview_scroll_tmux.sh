#!/usr/bin/env bash
# Scrolling through a long topic in a real terminal (tmux), where the viewer moves rows with
# the terminal's scroll region: 150 lines down one at a time, 70 up, wheel notches both ways, a
# resize in between; every text row must show the right line of the topic, in order. Run as
# tmux's own terminal, as an xterm (lines scrolled in take the background colour) and as a
# VT100 (no colours: links underlined, the selected link in reverse video). orvex-edit is
# scrolled the same way.
# Usage: orview_scroll_tmux.sh ORVIEW ORVCOMP ORVEX-EDIT
set -uo pipefail
export LC_ALL=C.UTF-8  # the screen's box pieces are characters, not bytes
ORVIEW=$(realpath "$1")
ORVCOMP=$(realpath "$2")
EDIT=$(realpath "$3")
E2E_NAME=orview-scroll
# shellcheck source=../tmux_helpers.sh
. "$(dirname "$0")/../tmux_helpers.sh"
# shellcheck source=../topic_rows.sh
. "$(dirname "$0")/../topic_rows.sh"

# A topic of 600 numbered lines, a link on every tenth; the same text plain, as shown.
LONG_TOPIC=$(realpath "$(dirname "$0")/../../bench/long_topic.sh")
cd "$WORK" || exit 1
"$LONG_TOPIC" long.txt plain.txt
"$ORVCOMP" long.txt long.hlp < /dev/null > /dev/null || fail "the topic did not compile"
cp plain.txt edit.txt

check_rows() {
  topic_rows "$1" plain.txt <<< "$(T capture-pane -p -t e2e)"
}
# Keys one at a time, each waited for.
press() {
  local key=$1 times=$2
  for _ in $(seq "$times"); do
    T send-keys -t e2e "$key"
    sleep 0.02
  done
  sleep 0.5
}
wheel() {  # direction 64 up, 65 down, at column 40 row 12
  for _ in $(seq "$2"); do
    T send-keys -t e2e -l $'\e[<'"$1;40;12M"
    sleep 0.05
  done
  sleep 0.5
}

scroll_through() {
  local what=$1
  wait_for "Line 1:" || return
  press Down 150
  check_rows "$what, 150 down" || return
  [ "$FIRST" -gt 100 ] || fail "$what: 150 lines down shows line $FIRST first"
  press Up 70
  check_rows "$what, 70 up" || return
  wheel 65 6
  check_rows "$what, wheel down" || return
  T resize-window -t e2e -x 90 -y 30
  sleep 1
  check_rows "$what, resized" || return
  wheel 64 4
  check_rows "$what, wheel up" || return
  press Down 40
  check_rows "$what, 40 down after the resize" || return
  T resize-window -t e2e -x 80 -y 25
  sleep 1
  check_rows "$what, resized back"
}

for term in tmux-256color xterm-256color vt100; do
  start_term() { run_in_tmux "TERM=$term $1"; }
  start_term "$ORVIEW long.hlp"
  scroll_through "orview as $term"
  if [ "$term" = vt100 ]; then
    # No colour codes at all; the link on the screen underlined, the selected one reversed.
    keys Tab
    styled=$(T capture-pane -p -e -t e2e)
    # (tmux shows its own resets to the default colours as 39 and 49)
    printf '%s' "$styled" | grep -qE $'\e\\[([0-9]*;)*(3[0-8]|4[0-8]|9[0-7]|10[0-7])[;m]' &&
      fail "colour codes on a VT100"
    printf '%s' "$styled" | grep -qE $'\e\\[4mContents' || fail "no link underlined"
    printf '%s' "$styled" | grep -qE $'\e\\[(4;7|7;4)mContents' || fail "no selected link reversed"
  fi
  keys Escape
  wait_exit 0
  start_term "$EDIT edit.txt"
  wait_for "Line 1:"
  press Down 60
  check_rows "orvex-edit as $term, 60 down"
  wheel 64 3
  check_rows "orvex-edit as $term, wheel up"
  keys Escape
  wait_exit 0
done

[ "$failures" -eq 0 ] && echo "orview_scroll_tmux: all passed"
exit $((failures > 0))
