#!/usr/bin/env bash
# Two builds of the same sources in different folders give the same shipped setup.exe, byte
# for byte (cmake/reproducible.cmake says how):
#   scripts/check-reproducible.sh
# Brings build/win32's setup.exe up to date, copies the sources (the files git knows and the
# new ones it does not ignore, as they are now) into another folder, builds the same target
# there with the same SOURCE_DATE_EPOCH, and compares the two programs. Only the launcher's
# own target is built: the second build costs one build of the launcher's libraries, less
# when its folder is left from an earlier run. Also checks that the PE header's link time is
# SOURCE_DATE_EPOCH (0 when it is not set). Exits 1 when they differ, naming where.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
first=$root/build/win32
# Another root, another depth: a path that leaked into the program would differ.
copy=$root/build/reproducible/sources-in-another-folder
second=$copy/build/win32

# The TimeDateStamp of a PE file's COFF header.
link_time() {
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); h = int.from_bytes(d[60:64], "little")
print(int.from_bytes(d[h + 8:h + 12], "little"))' "$1"
}

# The link time scripts/build.sh gives.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
export SOURCE_DATE_EPOCH
echo "check-reproducible: building $first/setup.exe" >&2
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target setup >/dev/null

echo "check-reproducible: building the copy in $copy" >&2
mkdir -p "$copy"
# The copy keeps the files' times, so a copy left from an earlier run rebuilds only what
# changed; files gone from the sources go from the copy too.
find "$copy" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
git ls-files -z --cached --others --exclude-standard |
  (while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done) |
  tar --null -T - -cf - | tar -xpf - -C "$copy"
(cd "$copy" && cmake --preset win32 >/dev/null && cmake --build --preset win32 --target setup >/dev/null)

status=0
want=${SOURCE_DATE_EPOCH:-0}
for exe in "$first/setup.exe" "$second/setup.exe"; do
  got=$(link_time "$exe")
  if [ "$got" != "$want" ]; then
    echo "check-reproducible: $exe carries the link time $got, not $want (SOURCE_DATE_EPOCH;" \
      "build/win32 configured in another environment? scripts/build.sh win32 again)" >&2
    status=1
  fi
done
if cmp -s "$first/setup.exe" "$second/setup.exe"; then
  echo "check-reproducible: the two builds of setup.exe are identical" \
    "($(stat -c %s "$first/setup.exe") bytes, sha256 $(sha256sum <"$first/setup.exe" | cut -c1-16)...)" >&2
else
  echo "check-reproducible: the two builds of setup.exe differ:" >&2
  # Which sections hold the differing bytes (the first twenty).
  python3 - "$first/setup.exe" "$second/setup.exe" <<'PY' >&2
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
pe = int.from_bytes(a[60:64], "little")
count = int.from_bytes(a[pe + 6:pe + 8], "little")
table = pe + 24 + int.from_bytes(a[pe + 20:pe + 22], "little")
sections = []
for i in range(count):
    entry = a[table + 40 * i:table + 40 * i + 40]
    name = entry[:8].rstrip(b"\0").decode(errors="replace")
    size, offset = int.from_bytes(entry[16:20], "little"), int.from_bytes(entry[20:24], "little")
    sections.append((offset, offset + size, name))
def where(offset):
    return next((n for s, e, n in sections if s <= offset < e), "headers")
if len(a) != len(b):
    print(f"  sizes {len(a)} and {len(b)}")
differing = [i for i in range(min(len(a), len(b))) if a[i] != b[i]]
for offset in differing[:20]:
    print(f"  offset {offset:#x} ({where(offset)}): {a[offset]:02x} {b[offset]:02x}")
print(f"  {len(differing)} bytes differ")
PY
  status=1
fi
exit $status
