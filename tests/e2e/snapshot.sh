# shellcheck shell=bash
# Sourced by fault cases after e2e-lib.sh: snapshots of the medium folder, the TEMP folder
# and the registry keys the launcher touches, and the check that nothing was lost between
# two of them. What the launcher is meant to remove or change is allowed: its TEMP copy of
# setup.icf, HOST.INI, a stale setupexe.log, the product's "reboot" value, the setup log
# and the installer log it writes to, and the recording installer's own files.

SNAPSHOT_KEYS=('HKLM\SOFTWARE\Quorvane'
  'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\RunOnce')
SNAPSHOT_ALLOWED='(/setup\.icf|/HOST\.INI|/setupexe\.log|/_SETUP\.LOG|-install\.log|/record\.txt|/exitcode\.txt)	|^reg	.*[[:space:]]reboot[[:space:]]'

snapshot_temp_dir() {
  local temp
  temp=$(e2e_temp_win)
  # C:\users\...\Temp is the prefix's drive_c/users/.../Temp.
  echo "$(e2e_drive_c)/$(sed 's/^[Cc]:\\//; s:\\:/:g; s:/*$::' <<<"$temp")"
}

# Writes "<path>\t<md5>" for each file and "reg\t<view>\t<line>" for each registry line to
# FILE, from both views of HKLM\SOFTWARE: the i686 setup.exe writes the 32-bit one, the x64
# twin the 64-bit one. A key that does not exist is written as "missing\t<view>\t<key>":
# Wine's reg prints its error for it on standard output, and that text is no content of the
# key (taken as content, a key that appears meanwhile would read as a line removed).
snapshot_take() {
  local out=$1 dir key view lines
  : >"$out"
  for dir in "$MEDIUM_DIR" "$TEMP_DIR"; do
    find "$dir" -maxdepth 1 -type f -print0 | sort -z | xargs -0r md5sum |
      awk '{ h = $1; $1 = ""; sub(/^ /, ""); print $0 "\t" h }' >>"$out"
  done
  for key in "${SNAPSHOT_KEYS[@]}"; do
    for view in /reg:64 /reg:32; do
      if lines=$(e2e_wine "$E2E_TIMEOUT" reg query "$key" /s "$view" 2>/dev/null); then
        tr -d '\r' <<<"$lines" | grep -v '^$' | sed "s|^|reg\t$view\t|" >>"$out" || true
      else
        printf 'missing\t%s\t%s\n' "$view" "$key" >>"$out"
      fi
    done
  done
}

# Fails on every line of BEFORE that AFTER no longer holds, unless it is allowed to go. A
# key missing before and there after is nothing lost.
snapshot_expect_nothing_lost() {
  local lost
  lost=$(comm -23 <(sort "$1") <(sort "$2") | grep -v '^missing'$'\t' |
    grep -Ev "$SNAPSHOT_ALLOWED" || true)
  [ -z "$lost" ] || e2e_fail "removed or changed:"$'\n'"$lost"
}
