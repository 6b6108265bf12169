#!/usr/bin/env bash
# Machines of other languages: Wine run under a German locale (ANSI code page 1252, system
# language 1031) and a Japanese one (code page 932, language 1041), with the medium in
# folders whose names hold bytes above 0x7F. Only the user's options follow SETUPDIR on the
# installer's command line, whether setup.exe was started by a quoted name or not:
#  - German: C:\media\Müller (unquoted) and C:\media\Été à Paris (quoted, LOCALIZED=1
#    takes the system's language 1031);
#  - Japanese: C:\media\表示ソ, whose first and last characters end with the byte of a
#    backslash: the command line; a bare LogFile name of such characters goes to TEMP; the
#    language dialog lists the catalogue's Japanese entries and selects 1041 at first; the
#    sample medium installs with Wine's own msiexec from there; setupsim composes the same
#    command line.
# Texts that Windows programs write (the recording installer's record, dlgpick's list) are
# in the ANSI code page and are turned into UTF-8 before they are compared.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
SETUPSIM="${SETUPSIM:-$E2E_ROOT/build/native/tools/setupsim/setupsim}"
DLGPICK_EXE="${DLGPICK_EXE:-$E2E_TOOLS/dlgpick.exe}"
for locale in de_DE.utf8 ja_JP.utf8; do
  locale -a | grep -qx "$locale" || e2e_fail "locale $locale is not generated (scripts/install-deps.sh)"
done
e2e_start_wine

# Switches the Windows programs started from now on to LOCALE, and checks that Wine then
# reports CODE-PAGE and LANGUAGE-ID.
use_locale() {
  local locale=$1 codepage=$2 language=$3 acp lang
  # Wine takes the locale of each program it starts from LANG, and updates the prefix's
  # locale settings to it; the next case's programs, started without it, set them back.
  export LANG=$locale LC_ALL=
  CODEPAGE=$codepage
  acp=$(e2e_wine "$E2E_TIMEOUT" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP |
    tr -d '\r' | sed -n 's/.*REG_SZ *\([0-9]*\)$/\1/p')
  lang=$(e2e_wine "$E2E_TIMEOUT" reg query 'HKCU\Control Panel\International' /v Locale |
    tr -d '\r' | sed -n 's/.*REG_SZ *\([0-9A-Fa-f]*\)$/\1/p')
  [ "$acp" = "$codepage" ] || e2e_fail "$locale: Wine's ANSI code page is '$acp', not $codepage"
  [ "$((16#${lang:-0}))" = "$language" ] || e2e_fail "$locale: Wine's language is '$lang', not $language"
  TEMP_WIN=$(e2e_temp_win)
  e2e_log "$locale: code page $acp, language $((16#$lang)), TEMP $TEMP_WIN"
}

# A medium in C:\media\NAME (NAME in UTF-8) with the recording installer; sets MEDIUM_DIR,
# MEDIUM_WIN (UTF-8) and MEDIUM_ANSI (the same in the ANSI code page).
# The recording installer records into an ASCII path: Wine's GetEnvironmentVariableA cuts
# a double-byte value at its length in characters.
medium_in() {
  e2e_new_medium "$1"
  e2e_add_recording_msiexec
  export SETUP_RECORD='C:\media\locales-record.txt'
  RECORD="$(e2e_drive_c)/media/locales-record.txt"
  e2e_medium_catalogue
  MEDIUM_ANSI=$(printf '%s' "$MEDIUM_WIN" | iconv -t "CP$CODEPAGE")
}

# The installer's command line the recording installer got, in UTF-8.
recorded() {
  sed -n 's/^cmdline=//p' "$RECORD" | tr -d '\r' | iconv -f "CP$CODEPAGE"
}

# expect_line ARGS EXPECTED: setup.exe ARGS ran the installer with EXPECTED.
expect_line() {
  local args=$1 expected=$2 got
  rm -f "$RECORD"
  # shellcheck disable=SC2086
  e2e_run_setup_answering $args
  e2e_expect_exit 0
  [ -f "$RECORD" ] || e2e_fail "$MEDIUM_WIN, setup.exe $args: the installer did not run"
  got=$(recorded)
  [ "$got" = "$expected" ] || e2e_fail "$MEDIUM_WIN, setup.exe $args:
  got      [$got]
  expected [$expected]"
}

inf() {
  printf '[Setup]\nProductName=Test Agent\nMSIPKG=agent.msi\n%s' "${1:-}" | e2e_medium_file setup.inf
}

# --- A German machine ----------------------------------------------------------------------
use_locale de_DE.UTF-8 1252 1031
medium_in "Müller"
inf
M=$MEDIUM_WIN
expect_line "/q" "msiexec.exe /i \"$M\\agent.msi\" SETUPDIR=\"$M\\\" /q  TRANSFORMS=1033.mst LANGUAGEID=1033 COPYPATH=\"$M\\1033\" ALLUSERS=\"AllUsers\""

medium_in "Été à Paris"
inf
mkdir -p "$MEDIUM_DIR/1031" && : >"$MEDIUM_DIR/1031.mst"
M=$MEDIUM_WIN
expect_line "/q LOCALIZED=1" "msiexec.exe /i \"$M\\agent.msi\" SETUPDIR=\"$M\\\" /q LOCALIZED=1  TRANSFORMS=1031.mst LANGUAGEID=1031 COPYPATH=\"$M\\1031\" ALLUSERS=\"AllUsers\""
e2e_log "German machine: only the user's options follow SETUPDIR"

# --- A Japanese machine --------------------------------------------------------------------
use_locale ja_JP.UTF-8 932 1041
JA_FOLDER="表示ソ"
medium_in "$JA_FOLDER"
inf
M=$MEDIUM_WIN
expect_line "/q" "msiexec.exe /i \"$M\\agent.msi\" SETUPDIR=\"$M\\\" /q  TRANSFORMS=1033.mst LANGUAGEID=1033 COPYPATH=\"$M\\1033\" ALLUSERS=\"AllUsers\""

# A bare LogFile name is a file in TEMP, even when its characters' second bytes are
# backslashes; the log starts with the launcher's arguments.
LOG_NAME="表示.log"
inf "LogFile=$(printf '%s' "$LOG_NAME" | iconv -t CP932)
"
LOG_UNIX=$(e2e_wine "$E2E_TIMEOUT" winepath -u "$TEMP_WIN\\$LOG_NAME" | tr -d '\r\n')
rm -f "$LOG_UNIX"
expect_line "/q" "msiexec.exe /i \"$M\\agent.msi\" SETUPDIR=\"$M\\\" /q  TRANSFORMS=1033.mst LANGUAGEID=1033 COPYPATH=\"$M\\1033\" ALLUSERS=\"AllUsers\" /lv+ \"$TEMP_WIN\\$LOG_NAME\""
[ -f "$LOG_UNIX" ] || e2e_fail "no installer log $LOG_UNIX in TEMP"
grep -aq "^Parameter: /q" "$LOG_UNIX" || e2e_fail "the installer log lacks the launcher's arguments: $(cat "$LOG_UNIX")"
if find "$MEDIUM_DIR" -name '*.log' | grep -q .; then
  e2e_fail "a log landed on the medium: $(find "$MEDIUM_DIR" -name '*.log')"
fi
e2e_log "Japanese machine: the command line, and a bare LogFile name in TEMP"

# The language dialog: the Japanese section of the catalogue gives its texts and entries,
# and the system's language is selected at first; OK installs in 1041.
medium_in "言語ソ"
CAPTION="セットアップ言語の選択"
inf
mkdir -p "$MEDIUM_DIR/1033" "$MEDIUM_DIR/1041"
: >"$MEDIUM_DIR/1033.mst"
: >"$MEDIUM_DIR/1041.mst"
{
  printf '[LANGUAGE]\nLANGUAGENUMBER=2\n'
  printf '[1033]\nTITLE=Choose Setup Language\nDESCRIPTION=Select the language\nOK=OK\nCancel=Cancel\n'
  printf 'LANGUAGE0=English 1033\nLANGUAGE1=Japanese 1041\n'
  printf '[1041]\nTITLE=%s\nDESCRIPTION=言語を選択してください\nOK=OK\nCancel=キャンセル\n' "$CAPTION"
  printf 'LANGUAGE0=English 1033\nLANGUAGE1=日本語 1041\n'
} | iconv -t CP932 | e2e_medium_file setupres.ini
e2e_require_file dlgpick.exe "$DLGPICK_EXE"
e2e_wine "$E2E_TIMEOUT" "$DLGPICK_EXE" "$CAPTION" --list --press 1 --wait-gone 5000 >"$E2E_WORK/pick.log" 2>&1 &
picker=$!
rm -f "$RECORD"
e2e_run_setup
wait "$picker" || e2e_fail "no language dialog captioned $CAPTION: $(cat "$E2E_WORK/pick.log")"
e2e_expect_exit 0
items=$(tr -d '\r' <"$E2E_WORK/pick.log" | iconv -f CP932 | sed -n 's/^item=//p' | tr '\n' ',')
[ "$items" = "English,日本語," ] || e2e_fail "the list held [$items], not English and 日本語"
grep -q "^selected=1" "$E2E_WORK/pick.log" || e2e_fail "日本語 (the system's language) was not selected at first: $(cat "$E2E_WORK/pick.log")"
case "$(recorded)" in
*"SETUPDIR=\"$MEDIUM_WIN\\\"   TRANSFORMS=1041.mst LANGUAGEID=1041 COPYPATH=\"$MEDIUM_WIN\\1041\""*) ;;
*) e2e_fail "not installed in 1041 from $MEDIUM_WIN: $(recorded)" ;;
esac
e2e_log "Japanese machine: the language dialog in Japanese, 1041 selected at first"

# The sample medium from a Japanese folder: setupsim composes the same command line as
# setup.exe, and Wine's own msiexec installs the package with its transform; the medium's
# own commands get their arguments too.
SAMPLE="$(dirname "$SETUP_EXE")/sample-medium"
e2e_require_file sample.msi "$SAMPLE/sample.msi"
medium_in "ソフト表"
cp -r "$SAMPLE/." "$MEDIUM_DIR/"
rm -f "$RECORD"
e2e_run_setup_answering /q
e2e_expect_exit 0
if [ -x "$SETUPSIM" ]; then
  planned=$(ASAN_OPTIONS=detect_leaks=0 "$SETUPSIM" --root "$MEDIUM_ANSI" \
    --temp "$(printf '%s' "$TEMP_WIN" | iconv -t CP932)" --lang 1041 --codepage 932 --args /q \
    "$MEDIUM_DIR" | sed -n 's/^msiexec.exe command line: //p' | iconv -f CP932)
  [ "$planned" = "$(recorded)" ] || e2e_fail "setupsim and setup.exe differ on $MEDIUM_WIN:
  setup.exe [$(recorded)]
  setupsim  [$planned]"
  e2e_log "setupsim's command line equals setup.exe's on $MEDIUM_WIN"
else
  e2e_log "setupsim not built (native build): its command line was not compared"
fi

e2e_remove_recording_msiexec
rm -f "$RECORD"
STEPS=$(e2e_wine "$E2E_TIMEOUT" winepath -u "$TEMP_WIN\\sample-steps.log" | tr -d '\r\n')
rm -f "$STEPS"
uninstall() { e2e_wine "$E2E_TIMEOUT" msiexec /x "$MEDIUM_WIN\\sample.msi" /qn >/dev/null 2>&1 || true; }
uninstall
e2e_run_setup_answering /q
e2e_expect_exit 0
values=$(e2e_wine "$E2E_TIMEOUT" reg query 'HKLM\SOFTWARE\Quorvane\Norvale Tessmark\Sample' \
  "$(e2e_setup_reg_view)" | tr -d '\r' | iconv -f CP932) ||
  e2e_fail "the package wrote no Sample key ($(e2e_setup_reg_view) view)"
uninstall
grep -qF "$MEDIUM_WIN\\" <<<"$values" || e2e_fail "SETUPDIR did not reach the package: $values"
grep -q 'ProductLanguage *REG_SZ *1033$' <<<"$values" || e2e_fail "transform not applied: $values"
grep -aq "steplog /pre-install" "$STEPS" && grep -aq "steplog /post-install" "$STEPS" ||
  e2e_fail "the medium's commands did not get their arguments: $(cat "$STEPS" 2>/dev/null)"
e2e_log "Japanese machine: the sample medium installed from $MEDIUM_WIN"
