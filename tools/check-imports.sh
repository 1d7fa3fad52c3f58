#!/usr/bin/env bash
# What Windows' loader would need for the programs in the given folders: lists the DLLs
# each .exe and .dll imports and fails when Windows 7, the oldest system the release
# supports, would refuse to start one. An imported DLL must be one of Windows 7's own
# (tools/windows7/system-dlls.txt) or lie in the same folder; a function imported from a
# system DLL must be one known to be exported there on Windows 7
# (tools/windows7/functions.txt: a new import fails until it has been checked and added).
# Functions loaded at their first call are not in the import tables: their lists
# (cmake/delay-imports/*.def) are checked the same way.
#   tools/check-imports.sh FOLDER...
set -euo pipefail
lists=$(cd "$(dirname "$0")" && pwd)/windows7
# mingw's 64-bit objdump reads the 32-bit images as well.
objdump=x86_64-w64-mingw32-objdump

# "DLL function" per import ("DLL #ordinal" for one by number), from objdump's import tables.
imports_of() {
  "$objdump" -p "$1" | awk '
    /^The Import Tables/ { tables = 1; next }
    /^[A-Z]/ { tables = 0 }
    tables && /^\tDLL Name: / { dll = $3; next }
    tables && dll != "" && /^\t[0-9a-f]+\t/ { print dll, (NF >= 3 ? $3 : "#" $2) }'
}

# Of the imports on standard input: "dll DLL" for each DLL that is not a system one, and
# "function DLL FUNCTION" for each function of a system DLL that is not on the list.
unknown_imports() {
  awk 'FILENAME != "-" && /^#/ { next }
       FILENAME == ARGV[1] && NF { systemDll[tolower($1)] = 1; next }
       FILENAME == ARGV[2] && NF { known[tolower($1 " " $2)] = 1; next }
       FILENAME == "-" {
         dll = tolower($1)
         if (!(dll in systemDll)) { if (!(dll in said)) print "dll", $1; said[dll] = 1 }
         else if (!(tolower($1 " " $2) in known)) print "function", $1, $2
       }' "$lists/system-dlls.txt" "$lists/functions.txt" -
}

# "DLL function" for each function of the delay-load lists.
delay_loaded() {
  local def
  for def in "$lists"/../../cmake/delay-imports/*.def; do
    awk '/^LIBRARY/ { dll = $2; next }
         dll != "" && /^[A-Za-z_]/ && $1 != "EXPORTS" { print dll, $1 }' "$def"
  done
}

problems=0
complain() { echo "imports: $*" >&2; problems=1; }

# check NAME FOLDER TABLE: complains of each import in TABLE that Windows 7 would refuse; a
# DLL that is not Windows' own must lie in FOLDER.
check() {
  local name=$1 folder=$2 table=$3 unknown kind dll function
  echo "$name imports: $(awk '{print $1}' <<<"$table" | sort -fu | tr '\n' ' ')"
  # Taken apart first, so that a failure of the check itself ends the script.
  unknown=$(unknown_imports <<<"$table")
  while read -r kind dll function; do
    [ -n "$kind" ] || continue
    if [ "$kind" = function ]; then
      complain "$name imports $function from $dll, which is not known to be there on Windows 7"
    elif [ -z "$folder" ] || [ -z "$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
      complain "$name needs $dll, which Windows does not have and the release does not ship"
    fi
  done <<<"$unknown"
}

delayed=$(delay_loaded)
[ -n "$delayed" ] || complain "no delay-load list found"
check "delay-load lists" "" "$delayed"
for folder in "$@"; do
  for file in "$folder"/*.exe "$folder"/*.dll; do
    [ -f "$file" ] || continue
    name=$(basename "$folder")/$(basename "$file")
    table=$(imports_of "$file")
    [ -n "$table" ] || { complain "$name: no import table found"; continue; }
    check "$name" "$folder" "$table"
  done
done
exit $problems
