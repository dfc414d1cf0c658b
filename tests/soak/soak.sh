#!/usr/bin/env bash
# scripts/soak spreads hordes over GNU parallel's job slots (here this machine's, two at a time,
# once through --jobs and once as an ssh login of this machine) and merges their summaries: a
# clean soak counts the events of every horde; a planted failure names the horde, the host, the
# directory and the command that replays its shrunk script, which shows the same error notice.
# Usage: soak.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
source_dir="$1" build="$2" work="$3"
rm -rf "$work"
mkdir -p "$work"
failed=0
soak() { "$source_dir/scripts/soak" --build-dir "$build" --work "$work" --seeds-a-job 5 \
  --events-a-seed 100 "$@"; }

for slots in "--jobs 2" "--jobs 2 --sshlogin 2/:"; do
  # shellcheck disable=SC2086 # the slots are two or four words
  if ! out=$(soak $slots 300 latchet 2>&1); then
    echo "a clean soak with $slots failed: $out" >&2
    failed=1
  elif ! grep -qE '^soak: latchet: [0-9]+ events in seeds 1\.\.[0-9]+, 2 hordes at a time: no failure' <<<"$out"; then
    echo "a clean soak with $slots did not say what it did: $out" >&2
    failed=1
  fi
  # Each horde's own directory, and the summaries of more than one horde.
  if [[ $(ls -d "$work"/latchet/seeds-* | wc -l) -lt 2 || $(wc -l <"$work/latchet/summaries.jsonl") -lt 2 ]]; then
    echo "the soak with $slots did not run its hordes apart" >&2
    failed=1
  fi
done

if out=$(soak --jobs 2 300 latchet -- --fail FRMHANDLEEVENT=1100@5 2>&1); then
  echo "a soak with a planted failure passed: $out" >&2
  failed=1
fi
replay=$(sed -n 's/^replay it with: (cd \(.*\) && \(.*\))$/\1|\2/p' <<<"$out" | head -n 1)
if [[ -z "$replay" ]]; then
  echo "the failing soak gave no replay command: $out" >&2
  failed=1
else
  dir="${replay%%|*}" command="${replay#*|}"
  # The replay's output is taken whole before it is searched: grep -q on a pipe would end the
  # replay early with SIGPIPE, which pipefail counts as a failure.
  # shellcheck disable=SC2086 # the command is words as a shell takes them
  replayed=$(cd "$dir" && $command --trace - 2>&1 || true)
  if ! grep -q 'WINDISPLAYNOTICE.*Error 1100' <<<"$replayed"; then
    echo "the replay does not show the error notice: (cd $dir && $command)" >&2
    failed=1
  fi
fi
grep -q "seeds 1..5 on " <<<"$out" || { echo "the failure does not name its horde: $out" >&2; failed=1; }
exit $failed
