#!/usr/bin/env bash
# The release under Wine, in a Wine prefix of its own (made here and removed after, so the
# shared one keeps nothing): the installer runs silently and installs kestrel.exe under
# Program Files with its Start-menu shortcut, uninstall entry and the Event Log source
# "Kestrel" (its message table in kestrel.exe, read back here); the installed kestrel.exe
# starts and ends (Wine shows it no disk: it ends at once with code 0); the uninstaller
# removes them, the Event Log source and the start-with-Windows value; the portable archive unpacks and its
# kestrel.exe of both builds starts and ends.
# What Windows would load is checked as well: the DLLs every shipped program imports are
# listed and must be Windows 7's own or shipped beside it (tools/check-imports.sh), and the
# programs start with Wine's own copies of the other DLLs switched off, as a clean Windows
# has none of them.
# Takes the packages tools/package.sh made in dist/.
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win64/CMakeCache.txt)
setup=$PWD/dist/kestrel-setup-$version.exe
portable=$PWD/dist/kestrel-$version-portable.zip
[ -f "$setup" ] && [ -f "$portable" ] || { echo "release: run tools/package.sh first" >&2; exit 1; }

work=$(mktemp -d /tmp/kestrel-release.XXXXXX)
export KESTREL_WINEPREFIX=$work/prefix
cleanup() {
  WINEPREFIX=$KESTREL_WINEPREFIX wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "release: FAILED: $*" >&2; exit 1; }
wine() { timeout 120 tools/wine-run.sh "$@"; }
# Starts a Windows program the way a clean Windows would: the DLLs that Wine has and Windows
# does not are switched off (WINEDLLOVERRIDES). The loader's errors are kept for the report.
start_as_on_windows() {
  local code=0
  WINEDLLOVERRIDES="$overrides" WINEDEBUG=-all,err+module wine "$@" >/dev/null 2>"$work/start.err" ||
    code=$?
  grep -i 'err:module' "$work/start.err" >&2 || true
  return $code
}
# Waits for every program of the private prefix (the uninstaller hands over to a copy of
# itself in the temporary folder and returns at once).
settle() { WINEPREFIX=$KESTREL_WINEPREFIX timeout 120 wineserver -w; }
reg_has() { wine reg query "$1" ${2:+/v "$2"} >/dev/null 2>&1; }

# The shipped programs and the DLLs they import, from the portable archive (the installer
# holds the same files). What Windows 7 would not load fails the run once the programs have
# been started below, so that both checks speak.
unzip -q "$portable" -d "$work/portable"
shipped=$work/portable/kestrel-$version
imports_ok=1
tools/check-imports.sh "$shipped/x64" "$shipped/x86" >"$work/imports.txt" || imports_ok=0
sed 's/^/release: /' "$work/imports.txt"
wine wineboot -i >/dev/null 2>&1 || fail "the private Wine prefix was not made"
settle

# Off: every DLL a shipped program imports that is not Windows' own and not shipped, so the
# start fails as on a clean Windows; a DLL shipped beside the programs may load from there
# only, never from Wine. A DLL that Wine's own DLLs import stays on, as switching it off
# stops Wine itself (Debian's Wine builds user32 and wininet against zlib1.dll): for such a
# DLL the import check above is the one that fails.
overrides="mscoree,mshtml=;winedbg.exe=d"
wine_dlls=("$KESTREL_WINEPREFIX"/drive_c/windows/system32/*.dll
           "$KESTREL_WINEPREFIX"/drive_c/windows/syswow64/*.dll)
for dll in $(sed 's/^[^:]*: //' "$work/imports.txt" | tr ' ' '\n' | sort -fu); do
  grep -qixF "$dll" <(grep -v '^#' tools/windows7/system-dlls.txt) && continue
  if [ -e "$shipped/x64/$dll" ] || [ -e "$shipped/x86/$dll" ]; then
    overrides+=";${dll%.*}=n"
  elif grep -qliaF "$dll" "${wine_dlls[@]}"; then
    echo "release: $dll stays on: Wine's own DLLs import it" >&2
  else
    overrides+=";${dll%.*}=d"
  fi
done
echo "release: WINEDLLOVERRIDES=$overrides"

files="$KESTREL_WINEPREFIX/drive_c/Program Files/Kestrel"
shortcut="$KESTREL_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrel/Kestrel.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrel'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
event_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestrel'

# On a system older than Windows 7 the installer refuses and installs nothing.
wine reg add 'HKCU\Software\Wine' /v Version /d winxp64 /f >/dev/null 2>&1
set +e
wine "$setup" /S >/dev/null 2>&1
code=$?
set -e
settle
wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1
[ "$code" != 0 ] || fail "the installer did not refuse Windows XP"
[ ! -e "$files" ] || fail "the installer refused Windows XP but left $files"

wine "$setup" /S >/dev/null 2>&1 || fail "the silent installer ended with code $?"
settle
installed=$(cd "$files" 2>/dev/null && ls | sort | tr '\n' ' ')
[ "$installed" = "SpeedTestDll.dll kestrel-cli.exe kestrel.exe license.txt readme.txt uninstall.exe " ] ||
  [ "$installed" = "kestrel-cli.exe kestrel.exe license.txt readme.txt uninstall.exe " ] ||
  fail "Program Files\\Kestrel holds: ${installed:-nothing}"
# The 64-bit system got the 64-bit build: PE machine 0x8664.
machine=$(od -An -tx2 -j $(( $(od -An -tu4 -j60 -N4 "$files/kestrel.exe") + 4 )) -N2 "$files/kestrel.exe" | tr -d ' ')
[ "$machine" = 8664 ] || fail "the installed kestrel.exe is not the 64-bit build (machine $machine)"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
reg_has "$uninstall_key" UninstallString || fail "no uninstall entry"
wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
  fail "the uninstall entry does not carry version $version"
# The Event Log source: the message table is kestrel.exe's (a MESSAGETABLE resource), and
# the source takes errors, warnings and information (7).
message_file=$(wine reg query "$event_key" /v EventMessageFile 2>/dev/null | tr -d '\r' |
  sed -n 's/.*REG_EXPAND_SZ[[:space:]]*//p')
[ "$message_file" = 'C:\Program Files\Kestrel\kestrel.exe' ] ||
  fail "the Event Log source's message file is '${message_file:-missing}'"
wine reg query "$event_key" /v TypesSupported 2>/dev/null | tr -d '\r' | grep -qE 'REG_DWORD[[:space:]]+0x7$' ||
  fail "the Event Log source does not take the types 7"

set +e
start_as_on_windows "$files/kestrel.exe"
code=$?
set -e
[ "$code" = 0 ] || fail "the installed kestrel.exe ended with code $code"

# The program's start-with-Windows value, as the window writes it; the uninstaller removes it.
wine reg add "$run_key" /v Kestrel /d "\"C:\\Program Files\\Kestrel\\kestrel.exe\"" /f >/dev/null 2>&1
reg_has "$run_key" Kestrel || fail "the autorun value could not be set up"
wine "$files/uninstall.exe" /S >/dev/null 2>&1 || fail "the silent uninstaller ended with code $?"
settle
[ ! -e "$files" ] || fail "Program Files\\Kestrel is still there: $(ls "$files" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
! reg_has "$uninstall_key" || fail "the uninstall entry is still there"
! reg_has "$event_key" || fail "the Event Log source is still registered"
! reg_has "$run_key" Kestrel || fail "the autorun value is still there"

# The portable archive: the programs only, and kestrel.exe starts and ends with code 0.
listing=$(unzip -Z1 "$portable")
! grep -qiE 'sim|test|gallery|bench|fuzz' <<<"$(grep -v SpeedTestDll <<<"$listing")" ||
  fail "the archive holds a simulated program or a test tool: $listing"
for build in x64 x86; do
  exe=$shipped/$build/kestrel.exe
  [ -f "$exe" ] || fail "the archive has no $build/kestrel.exe"
  set +e
  start_as_on_windows "$exe"
  code=$?
  set -e
  [ "$code" = 0 ] || fail "the portable $build kestrel.exe ended with code $code"
done
[ "$imports_ok" = 1 ] || fail "a shipped program imports what Windows 7 does not have (above)"
echo "release: passed (installer, uninstaller and portable archive of $version under Wine; imports as on Windows 7)"
