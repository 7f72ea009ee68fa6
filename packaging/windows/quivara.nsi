; The installer of Quivara for Windows, a 64-bit program (Wine on Debian runs 64-bit programs
; only). scripts/package-windows runs makensis with:
;   VERSION, VERSION4, PUBLISHER, COPYRIGHT, SIZE_KB   from project(VERSION) and the staged files
;   STAGE      the staged Quivara\ folder (quivara.exe, img\, LEIA-ME.txt, licencas\)
;   FILES, UNFILES   include files listing every staged file in a fixed order, to install and to
;                    remove (so two builds give the same bytes and the uninstaller leaves nothing)
;   OUTFILE    the installer to write
; Per user by default (no administrator needed); /AllUsers installs for every user. /S is silent,
; /D=<folder> chooses the folder.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware false
!define NAME "Quivara"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quivara"

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${NAME}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_MUI
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!define MUI_ICON "${STAGE}\quivara.ico"
!define MUI_UNICON "${STAGE}\quivara.ico"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1046 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1046 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do ${NAME}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quivara.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Var chosenDir

Function .onInit
  ; MultiUser sets the folder for the mode; a folder given with /D= comes first.
  StrCpy $chosenDir $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $chosenDir != ""
    StrCpy $INSTDIR $chosenDir
  ${EndIf}
FunctionEnd

Function un.onInit
  ; $INSTDIR is the folder the uninstaller lies in, also once it has copied itself away to
  ; run from the temporary folder.
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Quivara" SecGame
  SectionIn RO
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The game reads img\ from the folder it runs in: the shortcut starts it in the install folder.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\quivara.exe" "" "$INSTDIR\quivara.exe" 0
  ; Apps & features.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quivara.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Atalho na área de trabalho" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortCut "$DESKTOP\${NAME}.lnk" "$INSTDIR\quivara.exe" "" "$INSTDIR\quivara.exe" 0
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$DESKTOP\${NAME}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
