#!/usr/bin/env bash
# setup.exe signed as a release is (scripts/sign.sh, Authenticode through osslsigncode) with
# a throw-away certificate of a throw-away root: the signature verifies against that root,
# fails once a byte of the program changes, is the same bytes when signed again at the same
# SOURCE_DATE_EPOCH (or, without one, at the last commit's time); the signed program keeps its manifest and resources (read back with
# tools/check_resources.py, and the same bytes as the unsigned program's) and installs
# under Wine as the unsigned one does.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/e2e-lib.sh"
for tool in osslsigncode openssl wrestool; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/install-deps.sh)"
done
e2e_require_file setup.exe "$SETUP_EXE"
e2e_start_wine
unsigned=$SETUP_EXE
keys="$E2E_WORK/keys"
mkdir -p "$keys"

# A root and a code-signing certificate it issues, both made for this run only.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Throw-away Test Root" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$keys/root.key" -out "$keys/root.pem" 2>/dev/null || e2e_fail "no test root"
openssl req -newkey rsa:2048 -nodes -subj "/CN=Throw-away Test Signer" \
  -keyout "$keys/signer.key" -out "$keys/signer.csr" 2>/dev/null || e2e_fail "no signing request"
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
  "extendedKeyUsage=codeSigning" >"$keys/signer.ext"
openssl x509 -req -in "$keys/signer.csr" -CA "$keys/root.pem" -CAkey "$keys/root.key" \
  -CAcreateserial -days 2 -extfile "$keys/signer.ext" -out "$keys/signer.pem" 2>/dev/null ||
  e2e_fail "no signing certificate"

sign() {
  bash "$E2E_ROOT/scripts/sign.sh" --cert "$keys/signer.pem" --key "$keys/signer.key" "$@" ||
    e2e_fail "scripts/sign.sh $* failed"
}
verify() { osslsigncode verify -CAfile "$keys/root.pem" -in "$1" >"$E2E_WORK/verify.txt" 2>&1; }

signed="$E2E_WORK/signed/setup.exe"
mkdir -p "$(dirname "$signed")"
SOURCE_DATE_EPOCH=1700000000 sign "$unsigned" "$signed"
verify "$signed" || e2e_fail "the signed setup.exe does not verify: $(tail -5 "$E2E_WORK/verify.txt")"
grep -q "Throw-away Test Signer" "$E2E_WORK/verify.txt" || e2e_fail "the signature names another signer"
e2e_log "signed and verified against the test root ($(stat -c %s "$unsigned") -> $(stat -c %s "$signed") bytes)"

# The verification sees a change: one byte of the program's code, after signing.
cp "$signed" "$E2E_WORK/tampered.exe"
code_offset=$("$OBJDUMP" -h "$signed" | awk '$2 == ".text" { print $6; exit }')
[ -n "$code_offset" ] || e2e_fail "no .text section in $signed"
# Its bits flipped, so the byte differs whatever it was (a fixed value may be the one there).
python3 - "$E2E_WORK/tampered.exe" $((16#$code_offset + 64)) <<'PY'
import sys
path, at = sys.argv[1], int(sys.argv[2])
with open(path, "r+b") as f:
    f.seek(at)
    byte = f.read(1)[0]
    f.seek(at)
    f.write(bytes([byte ^ 0xFF]))
PY
cmp -s "$signed" "$E2E_WORK/tampered.exe" && e2e_fail "the tampered copy is the signed program"
! verify "$E2E_WORK/tampered.exe" || e2e_fail "a setup.exe changed after signing still verifies"

# Signed again at the same time: the same bytes, so a signed release is reproducible too.
SOURCE_DATE_EPOCH=1700000000 sign "$unsigned" "$E2E_WORK/again.exe"
cmp -s "$signed" "$E2E_WORK/again.exe" || e2e_fail "two signings at one SOURCE_DATE_EPOCH differ"
# Without SOURCE_DATE_EPOCH the signing time is the last commit's, as scripts/build.sh gives
# the link time: signed twice more than a second apart, the same bytes.
for n in 1 2; do
  [ "$n" = 1 ] || sleep 1.1
  env -u SOURCE_DATE_EPOCH bash "$E2E_ROOT/scripts/sign.sh" --cert "$keys/signer.pem" \
    --key "$keys/signer.key" "$unsigned" "$E2E_WORK/commit-time-$n.exe" ||
    e2e_fail "scripts/sign.sh without SOURCE_DATE_EPOCH failed"
done
cmp -s "$E2E_WORK/commit-time-1.exe" "$E2E_WORK/commit-time-2.exe" ||
  e2e_fail "two signings without SOURCE_DATE_EPOCH differ: the time is not the last commit's"

# The signature is appended: the resources are those of the unsigned program, byte for byte.
python3 "$(dirname "${BASH_SOURCE[0]}")/tools/check_resources.py" "$signed" \
  --version "$(head -1 "$E2E_ROOT/VERSION")" >"$E2E_WORK/resources.txt" ||
  e2e_fail "the resources of the signed setup.exe: $(grep FAIL "$E2E_WORK/resources.txt")"
for resource in "24 1" "16 1" "14 1" "5 100"; do
  read -r type name <<<"$resource"
  cmp -s <(wrestool --raw -x -t "$type" -n "$name" "$unsigned") \
    <(wrestool --raw -x -t "$type" -n "$name" "$signed") ||
    e2e_fail "resource $name of type $type differs after signing"
done

# And it runs: an unattended install hands over to the installer and ends with its code.
SETUP_EXE=$signed
e2e_agent_medium
e2e_run_setup /q
e2e_expect_exit 0
grep -q '^cmdline=.*agent\.msi' "$MEDIUM_DIR/record.txt" 2>/dev/null ||
  e2e_fail "the signed setup.exe did not start the installer"
e2e_log "the signed $(e2e_pe_machine "$signed") setup.exe installed with exit code 0"
