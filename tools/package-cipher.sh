#!/usr/bin/env bash
# Makes the key table "data.dat" and enciphers an accelerator package with it, the way
# the program deciphers it (disklib/system/CipherFile.h holds the key rule):
#
#   tools/package-cipher.sh key-table data.dat
#       256 random bytes; bytes 0x0D and 0x1A are moved up by one, because the program
#       reads data.dat in text mode, where a CR LF pair and byte 0x1A would change it.
#   tools/package-cipher.sh encipher data.dat installvc.exe kestrel_x64.res
#       AES-128 ECB under the package key; the input is zero-padded to whole 16-byte
#       blocks (nothing is added when it is whole already).
#
# Needs bash, coreutils and openssl.
set -euo pipefail

usage() {
  sed -n '2,12p' "$0" >&2
  exit 2
}

key_hex() {
  local table=$1
  [ "$(stat -c %s "$table")" -eq 256 ] || { echo "$table is not 256 bytes" >&2; exit 1; }
  local -a t
  read -r -a t <<<"$(od -An -v -tu1 "$table" | tr -s ' \n' '  ')"
  local stride=$((1 + t[0] % 15)) start=${t[1]} i key=""
  for ((i = 0; i < 16; i++)); do
    key+=$(printf '%02x' "${t[2 + (start + i * stride) % 254]}")
  done
  echo "$key"
}

case "${1:-}" in
  key-table)
    [ $# -eq 2 ] || usage
    openssl rand 256 | tr '\015\032' '\016\033' >"$2"
    ;;
  encipher)
    [ $# -eq 4 ] || usage
    key=$(key_hex "$2")
    length=$(stat -c %s "$3")
    pad=$(((16 - length % 16) % 16))
    { cat "$3"; head -c "$pad" /dev/zero; } |
      openssl enc -aes-128-ecb -nopad -K "$key" >"$4"
    ;;
  *)
    usage
    ;;
esac
