#!/usr/bin/env bash
# The profile of a scripted run, as --profile FILE.json writes it, against the trace of the same
# run: valid JSON, each service with as many calls as the trace has lines of it (and no service
# the trace has missing), each event type as often as EVTGETEVENT handed it out; and a second run
# of the same script gives the same counts.
#   profile_counts.sh APP SCRIPT WORK [NOTES_DIR] [-- ARGS...]
# WORK is made afresh; with NOTES_DIR, each run has its own drive C: holding a copy of it as
# C:\NOTES (the program's files start alike in both runs).
set -euo pipefail
app=$1 script=$2 work=$3
shift 3
notes=
if [[ $# -gt 0 && $1 != -- ]]; then
  notes=$1
  shift
fi
[[ $# -gt 0 && $1 == -- ]] && shift
extra=("$@")
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "profile_counts: $*" >&2
  exit 1
}

# run N: the Nth run, in WORK/N, its trace and its profile there.
run() {
  local dir=$work/$1
  mkdir -p "$dir/out/demo"
  local drive=()
  if [[ -n $notes ]]; then
    mkdir -p "$dir/drive"
    cp -r "$notes" "$dir/drive/NOTES"
    drive=(--drive "C=$dir/drive")
  fi
  (cd "$dir" && "$app" --script "$script" --strict "${drive[@]}" --trace trace.txt \
    --profile profile.json "${extra[@]}") || fail "run $1 of $app ended with status $?"
  jq -e . "$dir/profile.json" >/dev/null || fail "run $1: profile.json is not valid JSON"
}

run 1
run 2
dir=$work/1
trace=$(<"$dir/trace.txt")

services=$(jq -r '.services[] | "\(.name) \(.calls)"' "$dir/profile.json")
[[ -n $services ]] || fail "no services in the profile"
total=0
while read -r name calls; do
  traced=$(grep -c -E "^#[0-9]+ $name\(" <<<"$trace" || true)
  [[ $traced == "$calls" ]] || fail "$name: $calls calls in the profile, $traced in the trace"
  total=$((total + calls))
done <<<"$services"
lines=$(grep -c -E '^#[0-9]+ [A-Z]' <<<"$trace" || true)
[[ $lines == "$total" ]] || fail "$total calls in the profile, $lines in the trace"

events=$(jq -r '.events[] | "\(.name) \(.count)"' "$dir/profile.json")
[[ -n $events ]] || fail "no events in the profile"
while read -r name count; do
  traced=$(grep -c -E "^#[0-9]+ EVTGETEVENT\(.*\) error=0.*; $name( |$)" <<<"$trace" || true)
  [[ $traced == "$count" ]] || fail "$name: $count in the profile, handed out $traced times"
done <<<"$events"

counts='[(.services[] | {name, calls, errors}), (.events[] | {name, count}),
         (.handlers[] | {name, events})] | sort_by(.name)'
first=$(jq -S "$counts" "$work/1/profile.json")
second=$(jq -S "$counts" "$work/2/profile.json")
[[ $first == "$second" ]] || fail "the second run's counts differ from the first's"
echo "profile_counts: $(wc -l <<<"$services") services, $(wc -l <<<"$events") event types agree"
