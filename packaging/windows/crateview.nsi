; The Windows installer. It installs for the current user or for all users
; (the choice is offered on its own page, or given as /CurrentUser or
; /AllUsers), adds a Start-menu entry, offers "Open with Crateview" for .dat
; files without taking their association from the game, and uninstalls
; exactly what it installed.
;
; makensis -DVERSION=... -DSTAGE=folder -DFILES=files.nsh -DUNFILES=unfiles.nsh
;          -DOUTFILE=setup.exe crateview.nsi
; STAGE holds the installed tree; FILES and UNFILES are its lists of files
; and folders, written by scripts/windows.sh.

; A 64-bit installer, as the program is: it runs where Crateview does.
Target amd64-unicode
SetCompressor /SOLID lzma

!define APPNAME "Crateview"
!define PROGID "Crateview.dat"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Crateview"
!define SETTINGS_KEY "Software\Crateview"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${APPNAME}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallFolder"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!include MultiUser.nsh
!include MUI2.nsh

Name "${APPNAME} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
BrandingText "${APPNAME} ${VERSION}"

!define MUI_ICON "${STAGE}/crateview.ico"
!define MUI_UNICON "${STAGE}/crateview.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\crateview.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Crateview"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Crateview"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\crateview.exe"

  ; A program of its own for .dat files, offered beside the game's: the
  ; default that .dat has stays as it is.
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "Fallout archive"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\crateview.exe,0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\crateview.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.dat\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\crateview.exe" "FriendlyAppName" "${APPNAME}"
  WriteRegStr SHCTX "Software\Classes\Applications\crateview.exe\SupportedTypes" ".dat" ""
  WriteRegStr SHCTX "Software\Classes\Applications\crateview.exe\shell\open\command" "" '"$INSTDIR\crateview.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.dat\shell\Crateview" "" "Open with Crateview"
  WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.dat\shell\Crateview\command" "" '"$INSTDIR\crateview.exe" "%1"'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APPNAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Crateview developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\crateview.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallFolder" "$INSTDIR"
  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallMode" "$MultiUser.InstallMode"

  ; SHCNE_ASSOCCHANGED: Explorer reads the associations again.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  ; Only what the installer put there is removed, so a folder the user chose
  ; that holds other files keeps them.
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegValue SHCTX "Software\Classes\.dat\OpenWithProgids" "${PROGID}"
  DeleteRegKey /IfEmpty SHCTX "Software\Classes\.dat\OpenWithProgids"
  DeleteRegKey /IfEmpty SHCTX "Software\Classes\.dat"
  DeleteRegKey SHCTX "Software\Classes\Applications\crateview.exe"
  DeleteRegKey SHCTX "Software\Classes\SystemFileAssociations\.dat\shell\Crateview"
  DeleteRegKey /IfEmpty SHCTX "Software\Classes\SystemFileAssociations\.dat\shell"
  DeleteRegKey /IfEmpty SHCTX "Software\Classes\SystemFileAssociations\.dat"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${SETTINGS_KEY}"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
