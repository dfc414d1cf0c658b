# What the scripts that set up and build for a person share (scripts/run, scripts/web): a line a
# step on standard error, and a step whose output is kept and shown only when it fails. The
# script that sources this sets `name` (what begins its lines) and `root` (the checkout).

say() { echo "$name: $*" >&2; }

# Runs a step in the checkout with its output kept; on a failure shows the output (for a build,
# from the first failed edge on, which holds the command and the compiler's errors) and the
# command, and ends with its status.
quietly() {
  local log status=0
  log="$(mktemp "${TMPDIR:-/tmp}/latchet-$name.XXXXXX")"
  (cd "$root" && "$@") >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    if grep -q '^FAILED: ' "$log"; then
      sed -n '/^FAILED: /,$p' "$log" >&2
    else
      cat "$log" >&2
    fi
    rm -f "$log"
    say "failed (status $status): $*"
    exit $status
  fi
  rm -f "$log"
}
