; The Windows installer of Zentrel, made by scripts/package-windows.sh with
; Debian's makensis:
;   makensis -DVERSION=1.0 -DSTAGE=<folder> -DFILES=<list.nsh> -DICON=<zentrel.ico>
;            -DOUTFILE=<exe> zentrel.nsi
; STAGE is the folder "cmake --install" made; FILES names its files and folders
; for the uninstaller (package-windows.sh writes it), which removes those and
; nothing else.
;
; For the user alone (the default: %LOCALAPPDATA%\Programs\Zentrel, no
; administrator needed) or for all users (C:\Program Files\Zentrel). Silent
; with /S; /CurrentUser or /AllUsers chooses without the page. A Start-menu
; entry, and an entry in the list of installed programs.
;
; The uninstaller leaves the user's settings, logs and pictures
; (%APPDATA%\Zentrel, %LOCALAPPDATA%\Zentrel) unless asked: it asks, "No"
; being the default and the answer when silent; /REMOVESETTINGS removes them
; without asking.

; A 64-bit installer for a 64-bit program: it runs where zentrel.exe runs
; (and under Debian's wine64, which starts no 32-bit programs).
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "Zentrel"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

Name "Zentrel"
OutFile "${OUTFILE}"
BrandingText "Zentrel ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "Zentrel"
VIAddVersionKey /LANG=0 "FileDescription" "Zentrel ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026 the Zentrel maintainers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zentrel.exe"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString RemoveSettings ${LANG_JAPANESE} \
  "設定、ログ、画像 (%APPDATA%\Zentrel と %LOCALAPPDATA%\Zentrel) も削除しますか？"
LangString RemoveSettings ${LANG_ENGLISH} \
  "Remove the settings, logs and pictures too (%APPDATA%\Zentrel and %LOCALAPPDATA%\Zentrel)?"

; A running Zentrel holds its files: it is ended the way Vorlane ends it, with
; the close message (WM_LINK_CLOSE) to its window, so that it writes its
; settings first. Instances started with an argument each have a window.
!macro CloseZentrel
  StrCpy $R1 0
  ${Do}
    FindWindow $R0 "TMainForm" "ZentrelForVorlane"
    ${If} $R0 == 0
    ${OrIf} $R1 >= 50
      ${Break}
    ${EndIf}
    SendMessage $R0 0x440 0 0 /TIMEOUT=5000
    Sleep 200
    IntOp $R1 $R1 + 1
  ${Loop}
!macroend

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Zentrel"
  !insertmacro CloseZentrel
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Zentrel.lnk" "$INSTDIR\zentrel.exe" "" "$INSTDIR\zentrel.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Zentrel"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Zentrel"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zentrel.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro CloseZentrel
  Delete "$SMPROGRAMS\Zentrel.lnk"
  !include "${FILES}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  ; What Zentrel wrote for its user: the start at login ("ログイン時に起動"),
  ; which would name a program that is gone, and, when asked, its files.
  SetShellVarContext current
  DeleteRegValue HKCU "${RUN_KEY}" "Zentrel"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${If} ${Errors}
    StrCpy $2 keep
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(RemoveSettings)" /SD IDNO IDNO +2
    StrCpy $2 remove
  ${Else}
    StrCpy $2 remove
  ${EndIf}
  ${If} $2 == remove
    RMDir /r "$APPDATA\Zentrel"
    RMDir /r "$LOCALAPPDATA\Zentrel"
  ${EndIf}
SectionEnd
