#!/usr/bin/env bash
# Signs setup.exe (or any Windows program) with an Authenticode signature (osslsigncode):
#   scripts/sign.sh --cert CERT.pem --key KEY.pem [OPTIONS] IN.exe OUT.exe
#   scripts/sign.sh --pkcs12 CERT.pfx [OPTIONS] IN.exe OUT.exe
# Options:
#   --pass-file FILE   the password of the key or of the PKCS#12 file, read from FILE
#   --timestamp URL    counter-signs with an RFC 3161 time-stamp server, so the signature
#                      stays valid after the certificate expires (needs the network)
#   --description TEXT the name Windows' elevation prompt shows (default: the product's)
#   --url URL          the address shown beside it
# CERT.pem may hold the intermediate certificates after the signer's; they travel in the
# signature. The digest is SHA-256. The signing time is SOURCE_DATE_EPOCH, or the last
# commit's time when it is unset (as scripts/build.sh gives the link time), so the same
# program signed again gives the same bytes; now only outside a git checkout. IN and OUT
# may be the same file. Check a signature with
#   osslsigncode verify -CAfile ROOT.pem -in OUT.exe
set -euo pipefail

usage() {
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

cert= key= pkcs12= pass_file= timestamp= url=
description="Norvale Tessmark Setup"
while [ $# -gt 0 ]; do
  case "$1" in
  --cert) cert=${2:?}; shift 2 ;;
  --key) key=${2:?}; shift 2 ;;
  --pkcs12) pkcs12=${2:?}; shift 2 ;;
  --pass-file) pass_file=${2:?}; shift 2 ;;
  --timestamp) timestamp=${2:?}; shift 2 ;;
  --description) description=${2:?}; shift 2 ;;
  --url) url=${2:?}; shift 2 ;;
  -h | --help) usage ;;
  --*) echo "sign.sh: unknown option $1" >&2; usage ;;
  *) break ;;
  esac
done
[ $# -eq 2 ] || usage
in=$1 out=$2
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is missing (scripts/install-deps.sh)" >&2; exit 1; }
[ -f "$in" ] || { echo "sign.sh: no file $in" >&2; exit 1; }

args=(sign -h sha256 -n "$description")
if [ -n "$pkcs12" ]; then
  [ -z "$cert$key" ] || { echo "sign.sh: --pkcs12 or --cert with --key, not both" >&2; exit 2; }
  args+=(-pkcs12 "$pkcs12")
else
  [ -n "$cert" ] && [ -n "$key" ] || { echo "sign.sh: --cert and --key (or --pkcs12) are needed" >&2; exit 2; }
  args+=(-certs "$cert" -key "$key")
fi
[ -z "$pass_file" ] || args+=(-readpass "$pass_file")
[ -z "$url" ] || args+=(-i "$url")
[ -z "$timestamp" ] || args+=(-ts "$timestamp")
# The time scripts/build.sh puts in the program's header: build then sign gives one result.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct 2>/dev/null || true)}
[ -z "$SOURCE_DATE_EPOCH" ] || args+=(-time "$SOURCE_DATE_EPOCH")

# Signed beside the target first: a failed signing leaves OUT as it was.
partial="$out.signing"
rm -f "$partial"
trap 'rm -f "$partial"' EXIT
osslsigncode "${args[@]}" -in "$in" -out "$partial" >/dev/null ||
  { echo "sign.sh: osslsigncode could not sign $in" >&2; exit 1; }
mv -f "$partial" "$out"
echo "sign.sh: signed $out" >&2
