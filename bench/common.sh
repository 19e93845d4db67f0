# What the benchmark scripts share; sourced by them, not run.

# Exits with a message unless the built program `$1` (described as `$2`) is there.
need_program() {
  if [[ ! -x $1 ]]; then
    echo "no $2 at $1; build first" >&2
    exit 1
  fi
}

# A scratch directory, removed on exit, when the process whose id is in `pid` (if any) is
# ended too.
scratch=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT

# The value in KiB of the field `$2` (VmRSS, VmHWM) of /proc/`$1`/status.
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
