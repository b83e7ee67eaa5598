#!/usr/bin/env bash
# Bytes written to an 80 x 25 terminal (TERM=xterm-256color, or $TERM_UNDER_TEST) per key by
# orview and orvex-edit on a topic of 600 lines, and by less on the same text, with the time
# from each key to the first byte. Run from the top folder after `make bench`:
#   bench/terminal_bytes.sh [BUILD]
# (PTY_BYTES names another orvex-pty-bytes, to measure programs of an older build.)
set -euo pipefail
BUILD=${1:-build}
BIN=$(cd "$BUILD/bin" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/orvex-bytes-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
"$HERE/long_topic.sh" long.txt long-plain.txt
"$BIN/orvcomp" long.txt long.hlp </dev/null >/dev/null
cp long-plain.txt edit.txt
T=${TERM_UNDER_TEST:-xterm-256color}
PTY_BYTES=${PTY_BYTES:-$BIN/orvex-pty-bytes}
P() { "$PTY_BYTES" -t "$T" ${PTY_ANSWER:+-a} "$@"; }
DOWN='\e[B' UP='\e[A' HOME='!\e[1;5H' END='!\e[1;5F'
WHEEL_DOWN='\e[<65;40;12M' WHEEL_UP='\e[<64;40;12M'
echo "== orview"
P "!30x$DOWN" "20x$DOWN" "$END" "!30x$UP" "20x$UP" "$HOME" "10x$WHEEL_DOWN" "10x$WHEEL_UP" \
  "$HOME" "10x\e[6~" "$HOME" '\ei' '\ec' '\ei' '\ec' -- "$BIN/orview" long.hlp
echo "== orvex-edit"
P "!30x$DOWN" "20x$DOWN" "$END" "!30x$UP" "20x$UP" "$HOME" "10x$WHEEL_DOWN" "10x$WHEEL_UP" \
  "$HOME" "10x\e[6~" -- "$BIN/orvex-edit" edit.txt
# less takes the arrows in the keypad form its terminfo entry asks for (\eOB), so j and k.
echo "== less"
P '20xj' '!\e>' '20xk' '!\e<' '10x ' -- less long-plain.txt
