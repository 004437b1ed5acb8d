#!/usr/bin/env bash
# The closing lines of the test command: for each suite, what passed, failed and
# was skipped, read from the log of its last ctest run (Testing/Temporary/
# LastTest.log in its build directory), each skipped test with the reason its
# GTEST_SKIP gave, each failed one by name; and last one line for everything.
#   scripts/test-summary.sh NAME=BUILD_DIR ... [--checks PASSED FAILED]
# --checks adds the scripted checks (package, page, fuzzing) to the totals.
# Exits 1 when a suite has no log or anything failed.
set -euo pipefail

total_passed=0 total_failed=0 total_skipped=0 status=0
while [ $# -gt 0 ]; do
  if [ "$1" = --checks ]; then
    total_passed=$((total_passed + $2))
    total_failed=$((total_failed + $3))
    [ "$3" -eq 0 ] || status=1
    shift 3
    continue
  fi
  suite=${1%%=*} dir=${1#*=}
  shift
  log=$dir/Testing/Temporary/LastTest.log
  if [ ! -f "$log" ]; then
    echo "$suite: no test log in $dir"
    status=1
    continue
  fi
  # One record a test: its block runs from "n/m Testing: NAME" to its elapsed
  # time. A skip is ctest's "Skip regular expression found", its reason the line
  # after gtest's "file:line: Skipped".
  counts=$(awk -v suite="$suite" '
    /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
                                   passed = skipped = after_skip = 0; reason = ""; next }
    after_skip { reason = $0; after_skip = 0 }
    /: Skipped$/ { after_skip = 1 }
    /^Test Passed\./ { passed = 1 }
    /^Skip regular expression found/ { skipped = 1 }
    /" time elapsed: / && name != "" {
      if (skipped) { s++; print "skipped (" suite "): " name ": " (reason == "" ? "no reason given" : reason) }
      else if (passed) p++
      else { f++; print "failed (" suite "): " name }
      name = ""
    }
    END { printf "%d %d %d\n", p, f, s }' "$log")
  read -r passed failed skipped <<< "$(tail -n 1 <<< "$counts")"
  head -n -1 <<< "$counts" | sed '/^$/d'
  echo "$suite: $passed passed, $failed failed, $skipped skipped"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  total_skipped=$((total_skipped + skipped))
  [ "$failed" -eq 0 ] || status=1
done
echo "tests: $total_passed passed, $total_failed failed, $total_skipped skipped"
exit "$status"
