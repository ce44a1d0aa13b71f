#!/usr/bin/env bash
# run-late.sh PRELOAD REPEATS COMMAND...
# Runs COMMAND REPEATS times with its threads late (PRELOAD, late_threads.c),
# on one CPU beside a busy loop; fails when any run fails. Each failing run's
# number and its last lines are printed.
set -u
preload=$1
repeats=$2
shift 2
cpu=$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')
# Busy for as long as this script lives, even if it is killed outright.
taskset -c "$cpu" sh -c "while kill -0 $$ 2>/dev/null; do :; done" &
busy=$!
log=$(mktemp)
trap 'kill $busy 2>/dev/null; rm -f "$log"' EXIT
failed=0
for run in $(seq 1 "$repeats"); do
  if ! LD_PRELOAD=$preload taskset -c "$cpu" "$@" > "$log" 2>&1; then
    failed=$((failed + 1))
    echo "run $run failed:"
    grep -E -A2 'Failure|trace:|FAILED' "$log" | head -40
    tail -5 "$log"
  fi
done
echo "$failed of $repeats runs failed: $*"
[ "$failed" -eq 0 ]
