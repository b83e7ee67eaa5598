#!/usr/bin/env bash
# Every program's command line as a user meets it: --help and --version answer with exit code
# 0 on the standard output; a usage page asked for is a success, one shown because the
# command line is wrong a failure that changes no file.
# Usage: command_lines.sh VERSION NAME=PATH...
set -uo pipefail
VERSION=$1
shift
declare -A PROGRAM
for pair in "$@"; do PROGRAM[${pair%%=*}]=${pair#*=}; done
WORK=$(mktemp -d /tmp/orvex-command-lines-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check NAME CODE OUT ERR ARGS...: runs the program (standard input empty, so a usage page
# that waits for a key reads Escape); OUT and ERR are patterns the standard output and error
# must hold, or "" for a stream that stays empty.
stream() {
  local what=$1 file=$2 pattern=$3
  if [ -z "$pattern" ]; then
    [ -s "$file" ] && fail "$what: $file not empty: $(head -3 "$file")"
  else
    grep -qE -- "$pattern" "$file" || fail "$what: $file lacks /$pattern/: $(head -3 "$file")"
  fi
}
check() {
  local name=$1 code=$2 out=$3 err=$4
  shift 4
  [ -n "${PROGRAM[$name]:-}" ] || return 0
  "${PROGRAM[$name]}" "$@" < /dev/null > out 2> err
  local got=$?
  [ "$got" = "$code" ] || fail "$name $*: exit code $got, not $code"
  stream "$name $*" out "$out"
  stream "$name $*" err "$err"
}

for name in "${!PROGRAM[@]}"; do
  check "$name" 0 "^$name \\(ORVEX Help\\) $VERSION\$" "" --version
  check "$name" 0 "[Uu]sage" "" --help
  [ "$(wc -l < out)" -gt 1 ] || [ -z "${PROGRAM[$name]:-}" ] || fail "$name --help: one line"
done

# Asked for: no argument, /?.
check orvcomp 0 "Usage : ORVCOMP" ""
check orvcomp 0 "Usage : ORVCOMP" "" /?
check orview 0 "Usage : ORVIEW" ""
check orview 0 "Usage : ORVIEW" "" /?
check orvex-edit 0 "Usage: orvex-edit" ""
check orvex-edit 0 "Usage: orvex-edit" "" /?
check orvex-html 0 "Usage: orvex-html" ""
check orvex-md 0 "Usage: orvex-md" ""

# Wrong: the page is shown and the run fails; a misspelt option leaves the old help file.
printf '<Contents>x\r\n' > help.txt
printf 'old' > out.hlp
check orvcomp 1 "Usage : ORVCOMP" "" help.txt out.hlp /WIDHT=60
[ "$(cat out.hlp)" = old ] || fail "orvcomp changed out.hlp on a wrong command line"
check orvcomp 1 "Usage : ORVCOMP" "" a b c
check orvcomp 1 "Usage : ORVCOMP" "" /DEBUG
check orview 1 "Usage : ORVIEW" "" a b
check orvex-edit 1 "" "Usage: orvex-edit" a b
check orvex-html 1 "" "Usage: orvex-html" a
check orvex-md 1 "" "Usage: orvex-md" a.txt
check orvex-keys 1 "" "Usage: orvex-keys" x

# The same source compiles once the command line is right.
check orvcomp 0 "generated" "" help.txt out.hlp /WIDTH=60

[ "$failures" = 0 ] && echo "command lines: all passed"
exit $((failures > 0))
