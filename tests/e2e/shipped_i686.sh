#!/usr/bin/env bash
# The shipped i686 setup.exe, run for real where it differs from the x64 twin the other
# cases run: on 64-bit Windows it reads HKLM\SOFTWARE through Wow6432Node (block rules,
# the product's key, ProgramFilesDir), its Program Files is "C:\Program Files (x86)", it
# calls the plug-in's exports as stdcall and starts the system's 32-bit msiexec.exe.
#   shipped_i686.sh [RUN...]   (default: wine_msiexec block_32 through plugin_refusal language)
# Each start of the 32-bit setup.exe costs about a minute where the 32-bit loader runs
# emulated (scripts/with-i386-loader.sh), so each run below starts it once and checks all
# it can.
# Helper programs (runexit, the recording msiexec, the stand-in installers, statusmon,
# dlgpick, reg) are the x64 ones: only the launcher pays the emulator's price.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
PLUGIN_DIR="${PLUGIN_DIR:-$(dirname "$SETUP_EXE")/tests/e2e/plugins}"
COMPONENTSETUP_EXE="${COMPONENTSETUP_EXE:-$E2E_TOOLS/componentsetup.exe}"
DLGPICK_EXE="${DLGPICK_EXE:-$E2E_TOOLS/dlgpick.exe}"
RUNS=("${@:-wine_msiexec block_32 through plugin_refusal language}")
read -ra RUNS <<<"${RUNS[*]}"
[ "$(e2e_pe_machine "$SETUP_EXE")" = i386 ] || e2e_fail "$SETUP_EXE is not the i686 build"
e2e_require_file plugin.dll "$PLUGIN_DIR/plugin.dll"
[ "$(e2e_pe_machine "$PLUGIN_DIR/plugin.dll")" = i386 ] || e2e_fail "$PLUGIN_DIR/plugin.dll is not i686"
e2e_require_file componentsetup.exe "$COMPONENTSETUP_EXE"
e2e_require_file dlgpick.exe "$DLGPICK_EXE"
started=$SECONDS
# A prefix made while the 32-bit loader can start gets its 32-bit half at once (minutes
# when emulated); one made without it gets it from a 32-bit wineboot.
[ -f "$E2E_PREFIX/system.reg" ] && fresh_prefix=no || fresh_prefix=yes
e2e_start_wine
if [ "$fresh_prefix" = no ] && [ ! -f "$WINEPREFIX/i686-ready" ]; then
  timeout -k 5 1200 env WINELOADER="$WINE32_LOADER" "$WINE32_LOADER" wineboot -u >/dev/null 2>&1 ||
    e2e_fail "no 32-bit wineboot"
fi
touch "$WINEPREFIX/i686-ready"
e2e_log "the prefix with its 32-bit half is ready after $((SECONDS - started))s"

# The 32-bit view of HKLM\SOFTWARE, which the i686 launcher reads, and the 64-bit one.
reg32() { e2e_wine "$E2E_TIMEOUT" reg "$@" /reg:32 >/dev/null 2>&1; }
reg64() { e2e_wine "$E2E_TIMEOUT" reg "$@" /reg:64 >/dev/null 2>&1; }
PF86='C:\Program Files (x86)'
PRODUCT_KEY='HKLM\SOFTWARE\Quorvane\Norvale Tessmark'
BLOCK_KEY='HKLM\SOFTWARE\E2E Vendor\Installed Versions'
# 8 bytes that are not examined, minor 0, major 11, build 300 (2C 01), subtype 5.
BLOCK_RECORD=0000000000000000000B2C0105
BLOCK_RULE=$'[Upgrade]\nBlockReg2=SOFTWARE\\E2E Vendor\\Installed Versions\nBlockSubtype2=5\nBlockVer2=11.0\nBlockMsgID2=BLOCKED\n'
clean_registry() {
  local view
  for view in reg32 reg64; do
    $view delete "$BLOCK_KEY" /f || true
    $view delete "$PRODUCT_KEY\\Products" /f || true
  done
}

# A medium of setup.exe, the recording msiexec.exe and the catalogue; $1: setup.inf lines
# after [Setup] ProductName and ProductDescriptor.
medium() {
  e2e_new_medium "i686_$RUN"
  e2e_add_recording_msiexec
  printf '[Setup]\nProductName=%%PRODUCT%%\nProductDescriptor=AgentDesc\n%s' "$1" |
    e2e_medium_file setup.inf
  printf '[1033]\n9=Setup cannot continue\n9011=Install %%s\nPRODUCT=Test Agent\n%s\n' \
    'BLOCKED=Version %s of %s is installed; remove %s first.' | e2e_medium_file setupres.ini
  e2e_medium_file setup.icf </dev/null
}

recorded() { sed -n 's/^cmdline=//p' "$MEDIUM_DIR/record.txt" 2>/dev/null | tr -d '\r' || true; }
calls() { tr -d '\r' <"$MEDIUM_DIR/calls.txt" 2>/dev/null || true; }
expect_calls() {
  [ "$(calls)" = "$1" ] || e2e_fail "plug-in calls:"$'\n'"  got      [$(calls)]"$'\n'"  expected [$1]"
}
expect_not_installed() {
  [ ! -e "$MEDIUM_DIR/record.txt" ] || e2e_fail "the installer ran: $(recorded)"
}
plugin_answers() { printf '[Answers]\r\n%s\r\n' "$@" >"$MEDIUM_DIR/answers.ini"; }

# --- Wine's own 32-bit msiexec installs the sample package with the French transform ------
run_wine_msiexec() {
  local sample values
  sample="$(dirname "$SETUP_EXE")/sample-medium"
  e2e_require_file sample.msi "$sample/sample.msi"
  MEDIUM_DIR="$(e2e_drive_c)/media/i686_sample"
  MEDIUM_WIN='C:\media\i686_sample'
  rm -rf "$MEDIUM_DIR" && mkdir -p "$(dirname "$MEDIUM_DIR")" && cp -r "$sample" "$MEDIUM_DIR"
  printf '[Install]\r\nLanguageID=1036\r\n' >"$MEDIUM_DIR/setup.icf"
  e2e_run_setup_answering /q
  e2e_expect_exit 0
  # The package is a 32-bit one: Wine's msiexec puts it where a 32-bit install goes.
  values=$(e2e_wine "$E2E_TIMEOUT" reg query "$PRODUCT_KEY\\Sample" /reg:32 | tr -d '\r')
  grep -q 'SetupDir *REG_SZ *C:\\media\\i686_sample\\$' <<<"$values" || e2e_fail "SETUPDIR: $values"
  grep -q 'CopyPath *REG_SZ *C:\\media\\i686_sample\\1036$' <<<"$values" || e2e_fail "COPYPATH: $values"
  grep -q 'ProductLanguage *REG_SZ *1036$' <<<"$values" || e2e_fail "transform not applied: $values"
  grep -q 'LanguageName *REG_SZ *Francais$' <<<"$values" || e2e_fail "transform not applied: $values"
  e2e_wine "$E2E_TIMEOUT" msiexec /x "$MEDIUM_WIN\\sample.msi" /qn >/dev/null 2>&1 || true
  e2e_log "Wine's msiexec installed the sample package in French, with its transform"
}

# --- A block record in the 32-bit view only: it blocks the i686 launcher ----------------
run_block_32() {
  clean_registry
  reg32 add "$BLOCK_KEY" /v Agent /t REG_BINARY /d "$BLOCK_RECORD" /f || e2e_fail "reg add failed"
  medium "MultiLanguage=0"$'\nMSIPKG=agent.msi\n'"$BLOCK_RULE"
  e2e_run_setup_answering
  e2e_expect_exit 1638  # the block rule's ending
  expect_not_installed
  grep -qx "Test Agent" <<<"$WINDOWS_SEEN" ||
    e2e_fail "no block box captioned \"Test Agent\"; windows seen: ${WINDOWS_SEEN:-none}"
  clean_registry
  e2e_log "a block record written to the 32-bit view blocked the install"
}

# --- One quiet install through everything the 32-bit view decides -----------------------
# A block record in the 64-bit view only (must not block), the product registered in the
# 32-bit view (so a minor package is a reinstall that the plug-in confirms), the plug-in's
# three calls as stdcall, and the shared components in their default folders under
# "C:\Program Files (x86)".
run_through() {
  local ingres="$PF86\\QV\\Ingres [EI]"
  clean_registry
  reg64 add "$BLOCK_KEY" /v Agent /t REG_BINARY /d "$BLOCK_RECORD" /f || e2e_fail "reg add failed"
  reg32 add "$PRODUCT_KEY\\Products" /v AgentDesc /d 1 /f || e2e_fail "reg add failed"
  reg32 delete 'HKLM\SOFTWARE\Quorvane\Embedded KSM' /f || true
  medium "MultiLanguage=0"$'\nMINORPKG=agent.msi\nLogFile=C:\\media\\i686_through\\agent.log\n'"$BLOCK_RULE"$'GUIDLL=plugin.dll\n[PreInstallSCC]\nCommand_KDB=C:\\media\\i686_through\\kdbsetup.exe /dir=%s /icf=%s /rsp=%s\nCommand_EKSM=C:\\media\\i686_through\\eksmsetup.exe /s /f1\n'
  printf '[SCC]\r\nLocalKDB=YES\r\nLocaleKSM=YES\r\neKSMPass=e2e-secret\r\n' >"$MEDIUM_DIR/setup.icf"
  cp "$PLUGIN_DIR/plugin.dll" "$MEDIUM_DIR/plugin.dll"
  plugin_answers CheckBuildNumberForBrisal=0
  cp "$COMPONENTSETUP_EXE" "$MEDIUM_DIR/kdbsetup.exe"
  cp "$COMPONENTSETUP_EXE" "$MEDIUM_DIR/eksmsetup.exe"
  mkdir -p "$(e2e_drive_c)/media/eKSM"
  printf 'Pass=<EKSMADMINPASS>\r\nDir=<EKSMINSTALLDIR>\r\n' >"$(e2e_drive_c)/media/eKSM/eksmresp.iss"
  export E2E_COMPONENTS_RECORD="$MEDIUM_WIN\\components.txt" E2E_KDB_II_SYSTEM="$ingres" E2E_KDB_SLEEP_MS=0
  # The identity installer's marker goes where the 32-bit launcher looks for it.
  export E2E_REGISTRY_VIEW=32
  e2e_run_setup /q
  e2e_expect_exit 0
  local M=$MEDIUM_WIN components
  components=$(tr -d '\r' <"$MEDIUM_DIR/components.txt" 2>/dev/null || true)
  grep -qF "/dir=$ingres /icf=$M\\setup.icf" <<<"$components" ||
    e2e_fail "the database's default folder is not under $PF86:"$'\n'"$components"
  grep -qF "| Dir=$PF86\\QV\\SharedComponents\\Embedded KSM" <<<"$components" ||
    e2e_fail "the identity component's default folder is not under $PF86:"$'\n'"$components"
  [ "$(recorded)" = "msiexec.exe /i \"$M\\agent.msi\" SETUPDIR=\"$M\\\" REINSTALL=ALL REINSTALLMODE=vomus /q  COPYPATH=\"$M\\1033\" ALLUSERS=\"AllUsers\" /lv+ \"$M\\agent.log\"" ] ||
    e2e_fail "not the reinstall of the product registered in the 32-bit view: [$(recorded)]"
  expect_calls "BeforeUpgrade arg=1 cwd=$M answer=0
CheckBuildNumberForBrisal arg=1 cwd=$M answer=0
AfterUpgrade arg=1 cwd=$M answer=0"
  clean_registry
  e2e_log "a 64-bit block record did not block; the plug-in's three stdcall calls and the" \
    "shared components' folders under $PF86 are as the 32-bit view has them"
}

# --- The plug-in refuses with 1603: the setup ends before the installer -----------------
run_plugin_refusal() {
  clean_registry
  medium "MultiLanguage=0"$'\nMSIPKG=agent.msi\n[Upgrade]\nGUIDLL=plugin.dll\n'
  cp "$PLUGIN_DIR/plugin.dll" "$MEDIUM_DIR/plugin.dll"
  plugin_answers BeforeUpgrade=1603
  e2e_run_setup_answering /q
  e2e_expect_exit 536870913  # the launcher's own code of a plug-in's refusal
  expect_not_installed
  expect_calls "BeforeUpgrade arg=1 cwd=$MEDIUM_WIN answer=1603"
  e2e_log "BeforeUpgrade 1603 ended the setup before the installer"
}

# --- The language dialog, answered by clicks -------------------------------------------
CAPTION="Choose Setup Language"
dlgpick() { e2e_wine "$E2E_TIMEOUT" "$DLGPICK_EXE" "$@" | tr -d '\r'; }
# The centre of "rect NAME=l t r b" in dlgpick's output ($1) as "x y".
centre() {
  sed -n "s/^rect $2=\(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\) \(-*[0-9]*\)$/\1 \2 \3 \4/p" <<<"$1" |
    awk '{ printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2 }'
}
click_centre() {
  # shellcheck disable=SC2046
  xdotool mousemove $(centre "$1" "$2") click 1
}
# Opens the list and clicks Francais, then OK; the installer's command line tells what was
# chosen.
pick_francais() {
  local listing state ok gone
  listing=$(dlgpick "$CAPTION" --timeout $((E2E_TIMEOUT * 1000)) --list --rect 1109 --item-rect 1) || {
    echo "no language dialog: $listing"
    return 1
  }
  echo "$listing"
  click_centre "$listing" 1109
  sleep 2
  click_centre "$listing" "item 1"
  sleep 2
  state=$(dlgpick "$CAPTION" --timeout 0 --list || true)
  # The list lies over the OK button: releasing the click on Francais may press it.
  [ "$state" != "not found" ] || return 0
  # Clicks under Xvfb now and then miss (the list not yet open); the dialog's own reading
  # of the selection is what counts, so a missed click selects by message, as a user's
  # keyboard would.
  if ! grep -qx "selected=1" <<<"$state"; then
    echo "the clicks did not select Francais (${state:-no answer}); selecting it by message"
    dlgpick "$CAPTION" --timeout 0 --select 1 --list
  fi
  ok=$(dlgpick "$CAPTION" --timeout 0 --rect 1)
  click_centre "$ok" 1
  gone=$(dlgpick "$CAPTION" --timeout 0 --wait-gone 30000 || true)
  grep -qE '^(gone|not found)$' <<<"$gone" && return 0
  echo "the click on OK did not close the dialog; pressing it by message"
  dlgpick "$CAPTION" --timeout 0 --press 1 --wait-gone 5000 | grep -qE '^(gone|not found)$'
}
run_language() {
  medium $'MSIPKG=agent.msi\n'
  mkdir -p "$MEDIUM_DIR/1033" "$MEDIUM_DIR/1036"
  {
    printf '[LANGUAGE]\nLANGUAGENUMBER=2\n[1033]\n9=Setup cannot continue\nPRODUCT=Test Agent\n'
    printf 'TITLE=%s\nDESCRIPTION=Select the language\nOK=OK\nCancel=Cancel\n' "$CAPTION"
    printf 'LANGUAGE0=English 1033\nLANGUAGE1=Francais 1036\n'
  } | e2e_medium_file setupres.ini
  pick_francais >"$E2E_WORK/pick.log" 2>&1 &
  local picker=$!
  e2e_run_setup
  wait "$picker" || e2e_fail "picking Francais failed: $(cat "$E2E_WORK/pick.log")"
  e2e_expect_exit 0
  case "$(recorded)" in
  *"TRANSFORMS=1036.mst LANGUAGEID=1036 "*) ;;
  *) e2e_fail "no TRANSFORMS=1036.mst LANGUAGEID=1036 in: [$(recorded)]" ;;
  esac
  e2e_log "Francais chosen by clicks: $(recorded)"
}

for RUN in "${RUNS[@]}"; do
  declare -F "run_$RUN" >/dev/null || e2e_fail "no run named $RUN"
  run_started=$SECONDS
  "run_$RUN"
  e2e_log "$RUN: $((SECONDS - run_started))s"
done
e2e_log "ok after $((SECONDS - started))s"
