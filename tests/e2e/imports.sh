#!/usr/bin/env bash
# The programs that go onto a medium import only functions that the oldest Windows they
# promise has (os/win32/imports_floor.txt), only from DLLs that Windows protects as known
# DLLs; the compiler's run-time libraries are linked in, never needed beside the program.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"

# Every imported function must be in the list of what the oldest Windows we load on has;
# the list says where each fact comes from.
IMPORTS_FLOOR="${IMPORTS_FLOOR:-$E2E_ROOT/os/win32/imports_floor.txt}"
STATUSMON_EXE_I686="${STATUSMON_EXE_I686:-$(dirname "$SETUP_EXE_I686")/statusmon/statusmon.exe}"

# DLLs listed under KnownDLLs by every Windows of the floor and later: loaded from the
# system folder whatever lies beside the program.
KNOWN_DLLS=$'ADVAPI32.DLL\nGDI32.DLL\nKERNEL32.DLL\nMSVCRT.DLL\nUSER32.DLL'

objdump_tool() {
  local tool
  for tool in "${OBJDUMP:-}" x86_64-w64-mingw32-objdump objdump; do
    if [ -n "$tool" ] && command -v "$tool" >/dev/null; then
      echo "$tool"
      return
    fi
  done
  e2e_fail "no objdump found"
}

# Prints "DLL FUNCTION" for each import the floor allows a program of MACHINE (i386, x64).
floor_imports() {
  awk -v machine="$1" '
    /^[[:space:]]*(#|$)/ { next }
    /^\[/ { dll = toupper(substr($0, 2, length($0) - 2)); next }
    $2 == "2000" || ($2 == "x64" && machine == "x64") { print dll, $1 }
  ' "$IMPORTS_FLOOR"
}

# Prints "DLL FUNCTION" for each import of FILE; an import by ordinal shows as "#ordinal".
program_imports() {
  "$1" -p "$2" | awk '
    /^[[:space:]]*DLL Name: / { dll = toupper($3); next }
    /^[[:space:]]*$/ { dll = "" }
    dll != "" && /^\t[0-9a-f]+\t/ { print dll, (NF >= 3 ? $3 : "#ordinal") }
  '
}

# check_imports LABEL FILE [FORMAT]: FILE is a Windows program (of FORMAT) that imports
# only functions of the floor's list.
check_imports() {
  local label=$1 file=$2 format=${3:-pei-(i386|x86-64)} objdump found machine imports above
  objdump=$(objdump_tool)
  found=$("$objdump" -f "$file" | sed -n 's/.*file format //p')
  grep -qxE "$format" <<<"$found" || e2e_fail "$label: $file is $found, not $format"
  machine=$(e2e_pe_machine "$file")
  imports=$(program_imports "$objdump" "$file" | sort -u)
  [ -n "$imports" ] || e2e_fail "$label: no imports listed for $file"
  # The loader looks for an imported DLL beside the program first, unless Windows
  # protects it as a known DLL: only those may be imported.
  local dll
  for dll in $(cut -d' ' -f1 <<<"$imports" | sort -u); do
    grep -qx "$dll" <<<"$KNOWN_DLLS" ||
      e2e_fail "$label imports $dll, which is no known DLL: a copy beside it would be loaded"
  done
  above=$(comm -23 <(echo "$imports") <(floor_imports "$machine" | sort -u))
  [ -z "$above" ] ||
    e2e_fail "$label ($found) imports what $IMPORTS_FLOOR does not list for $machine:" \
      "${above//$'\n'/, } (look it up at run time, or list it with its source)"
  e2e_log "$label ($found) imports $(wc -l <<<"$imports") functions, all in the floor's list," \
    "from: $(cut -d' ' -f1 <<<"$imports" | uniq | tr '\n' ' ')"
}

e2e_require_file "the floor's list" "$IMPORTS_FLOOR"
e2e_require_file setup.exe "$SETUP_EXE"
e2e_require_file statusmon.exe "$STATUSMON_EXE"
check_imports setup.exe "$SETUP_EXE"
check_imports statusmon.exe "$STATUSMON_EXE"
if [ ! -f "$SETUP_EXE_I686" ]; then
  e2e_log "i686 half skipped: no $SETUP_EXE_I686 (build the win32 preset to check it)"
elif [ "$SETUP_EXE_I686" -ef "$SETUP_EXE" ] && [ "$(e2e_pe_machine "$SETUP_EXE")" = i386 ]; then
  e2e_log "this is the i686 build: its setup.exe was checked above"
else
  check_imports "i686 setup.exe" "$SETUP_EXE_I686" pei-i386
  e2e_require_file "i686 statusmon.exe" "$STATUSMON_EXE_I686"
  check_imports "i686 statusmon.exe" "$STATUSMON_EXE_I686" pei-i386
fi
