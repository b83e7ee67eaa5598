#!/usr/bin/env bash
# Every manual page passes mandoc's checker with nothing to say, and every installed program
# has one. Usage: man_pages.sh DOCS/MAN
set -uo pipefail
MAN=$1
command -v mandoc >/dev/null || {
  echo "mandoc missing: skipped (make setup installs it)"
  exit 77
}
failures=0
for page in orvcomp.1 orview.1 orvex-edit.1 orvex-html.1 orvex-keys.1 orvex-source.5; do
  [ -f "$MAN/$page" ] || { echo "FAIL: no page $page"; failures=$((failures + 1)); }
done
for page in "$MAN"/*.[1-9]; do
  # -W style: the strictest level, style hints included.
  out=$(mandoc -T lint -W style "$page" 2>&1)
  if [ -n "$out" ]; then
    echo "FAIL: $(basename "$page"):"
    echo "$out"
    failures=$((failures + 1))
  fi
  # The page renders and its NAME section starts with its own name.
  name=$(basename "$page")
  name=${name%.*}
  mandoc -T ascii "$page" | sed 's/.\x08//g' | grep -A1 "^NAME" | tail -1 | grep -q "^ *$name - " ||
    { echo "FAIL: the NAME section of $name does not name it"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ] && echo "manual pages: all clean"
exit $((failures > 0))
