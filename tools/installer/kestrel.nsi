; The Kestrel installer. tools/package.sh passes VERSION, STAGE (a folder with x64\ and x86\
; holding the program's files of each build), TEXTS (readme.txt and license.txt) and
; OUTFILE. The installer itself is 32-bit so that it runs on every Windows, and picks the
; build that matches the system it runs on. The fleet metrics task is offered unselected;
; /METRICS on the command line selects it (for silent installs with /S).
Unicode true
!include LogicLib.nsh
!include x64.nsh
!include WinVer.nsh
!include FileFunc.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define METRICS_TASK "Kestrel metrics"
; The drive alerts' Event Log source: its message table is a resource of kestrel.exe.
!define EVENTLOG_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestrel"

Name "Kestrel ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES\Kestrel"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kestrel"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Kestrel setup"
VIAddVersionKey "LegalCopyright" "Copyright (c) the Kestrel developers"

LicenseData "${TEXTS}\license.txt"
Page license
Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The shortcut is for every user, and on 64-bit Windows the 64-bit build goes to the
; 64-bit Program Files with its uninstall entry in the 64-bit registry view.
Function .onInit
  ; Windows 7 is the oldest system the programs are built and checked for.
  ${IfNot} ${AtLeastWin7}
    MessageBox MB_OK|MB_ICONSTOP "Kestrel needs Windows 7 or later." /SD IDOK
    SetErrorLevel 1
    Quit
  ${EndIf}
  SetShellVarContext all
  ${If} ${RunningX64}
    SetRegView 64
    ; /D=folder on the command line has already set $INSTDIR: keep it.
    ${If} $INSTDIR == "$PROGRAMFILES\Kestrel"
      StrCpy $INSTDIR "$PROGRAMFILES64\Kestrel"
    ${EndIf}
  ${EndIf}
  Call SelectMetricsWhenAsked
FunctionEnd

Function un.onInit
  SetShellVarContext all
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
FunctionEnd

!macro ProgramFiles BUILD
  File "${STAGE}\${BUILD}\kestrel.exe"
  File "${STAGE}\${BUILD}\kestrel-cli.exe"
  !if /FileExists "${STAGE}\${BUILD}\SpeedTestDll.dll"
    File "${STAGE}\${BUILD}\SpeedTestDll.dll"
  !endif
!macroend

Section "Kestrel"
  SectionIn RO
  SetOutPath "$INSTDIR"
  ${If} ${RunningX64}
    !insertmacro ProgramFiles x64
  ${Else}
    !insertmacro ProgramFiles x86
  ${EndIf}
  File "${TEXTS}\readme.txt"
  File "${TEXTS}\license.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Kestrel"
  CreateShortcut "$SMPROGRAMS\Kestrel\Kestrel.lnk" "$INSTDIR\kestrel.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kestrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "QUORVAN"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  WriteRegExpandStr HKLM "${EVENTLOG_KEY}" "EventMessageFile" "$INSTDIR\kestrel.exe"
  WriteRegDWORD HKLM "${EVENTLOG_KEY}" "TypesSupported" 7  ; error, warning, information
SectionEnd

; Every 5 minutes, as SYSTEM, the drives' metrics into the Windows exporter's textfile folder
; (its default one), where its textfile collector reads kestrel.prom.
Section /o "Fleet metrics for the Windows exporter (scheduled task)" SecMetrics
  ${If} ${RunningX64}
    StrCpy $0 "$PROGRAMFILES64\windows_exporter\textfile_inputs"
  ${Else}
    StrCpy $0 "$PROGRAMFILES\windows_exporter\textfile_inputs"
  ${EndIf}
  CreateDirectory "$0"
  nsExec::ExecToLog 'schtasks /Create /F /TN "${METRICS_TASK}" /SC MINUTE /MO 5 /RU SYSTEM /TR "\"$INSTDIR\kestrel-cli.exe\" metrics --textfile \"$0\""'
  Pop $1
  ${If} $1 != 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "The metrics task could not be created (schtasks: $1)." /SD IDOK
  ${EndIf}
SectionEnd

Function SelectMetricsWhenAsked
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/METRICS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecMetrics}
  ${EndIf}
FunctionEnd

; Removes the files it installed by name, then the folder only when it is empty: the user
; may have chosen a folder that holds files of their own.
Section "Uninstall"
  DeleteRegValue HKCU "${RUN_KEY}" "Kestrel"
  nsExec::ExecToLog 'schtasks /Delete /F /TN "${METRICS_TASK}"'  ; none there: nothing to do
  Pop $0
  Delete "$INSTDIR\kestrel.exe"
  Delete "$INSTDIR\kestrel-cli.exe"
  Delete "$INSTDIR\SpeedTestDll.dll"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\license.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Kestrel\Kestrel.lnk"
  RMDir "$SMPROGRAMS\Kestrel"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${EVENTLOG_KEY}"
SectionEnd
