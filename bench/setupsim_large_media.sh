#!/usr/bin/env bash
# How long setupsim takes on large media, as a pipeline runs it (preset setupsim-release):
# builds it, writes media whose catalogue holds KEYS messages in each of [1033] and [1031]
# (all well formed: no finding) and whose setup.inf holds KEYS keys setup.exe never reads
# (a finding each), and prints the seconds and peak memory of --check and of a quiet dry
# run on each.
#
#   bench/setupsim_large_media.sh [KEYS...]     (default: 10000 100000 1000000)
#
# A script that prints figures, never a test: the numbers depend on the machine's load.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset setupsim-release >/dev/null
cmake --build --preset setupsim-release >/dev/null
setupsim=$(pwd)/build/setupsim-release/tools/setupsim/setupsim
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000 1000000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# NAME KEYS KIND: a copy of the small good medium with KIND (catalogue or setup.inf) grown.
make_medium() {
  local medium="$work/$1"
  cp -r tests/kit/media/good "$medium"
  python3 - "$medium" "$2" "$3" <<'PY'
import sys
medium, keys, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
if kind == "catalogue":
    with open(f"{medium}/setupres.ini", "a", newline="") as f:
        f.write("".join(f"M{i}=Message {i}\r\n" for i in range(keys)))
        f.write("[1031]\r\n9014=Ein anderes Setup von %s l\xe4uft.\r\n")
        f.write("".join(f"M{i}=Meldung {i}\r\n" for i in range(keys)))
else:
    with open(f"{medium}/setup.inf", "a", newline="") as f:
        f.write("".join(f"Key{i}=value {i}\r\n" for i in range(keys)))
PY
  echo "$medium"
}

# Seconds and peak resident memory of one run.
measure() {
  /usr/bin/time -f "%e s, %M KiB" "$@" 2>&1 >/dev/null | tail -1
}

printf '%-10s %-22s %-28s %s\n' keys medium "--check" "dry run (/q)"
for keys in "${sizes[@]}"; do
  for kind in catalogue setup.inf; do
    medium=$(make_medium "$kind-$keys" "$keys" "$kind")
    check=$(measure "$setupsim" --check --fail-on none "$medium")
    plan=$(measure "$setupsim" --args /q "$medium")
    printf '%-10s %-22s %-28s %s\n' "$keys" "$kind ($(du -sh "$medium" | cut -f1))" "$check" "$plan"
    rm -rf "$medium"
  done
done
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min), $(nproc) cores"
