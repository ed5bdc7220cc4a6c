; The Windows installer of Glanette, made by scripts/windows (`make windows`),
; which gives VERSION, SORTIE (the installer's path), ICONE and the two lists
; of the deployed files: FICHIERS (File lines) and DESINSTALLE (Delete and
; RMDir lines for the same files). The uninstaller removes those files and
; nothing else: cumuls, tables and settings kept in the program's folder
; stay, and so does the folder when they are there.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

Name "Glanette"
Caption "Glanette ${VERSION}"
OutFile "${SORTIE}"
Icon "${ICONE}"
UninstallIcon "${ICONE}"
InstallDir "$PROGRAMFILES64\Glanette"
InstallDirRegKey HKLM "Software\Glanette" "Dossier"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

!define DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\Glanette"

LoadLanguageFile "${NSISDIR}\Contrib\Language files\French.nlf"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Glanette"
  SetShellVarContext all
  !include "${FICHIERS}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\desinstaller-glanette.exe"
  CreateShortcut "$SMPROGRAMS\Glanette.lnk" "$INSTDIR\glanette.exe"
  WriteRegStr HKLM "Software\Glanette" "Dossier" "$INSTDIR"
  WriteRegStr HKLM "${DESINSTALLATION}" "DisplayName" "Glanette"
  WriteRegStr HKLM "${DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${DESINSTALLATION}" "DisplayIcon" "$INSTDIR\glanette.exe"
  WriteRegStr HKLM "${DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller-glanette.exe"'
  WriteRegStr HKLM "${DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKLM "${DESINSTALLATION}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !include "${DESINSTALLE}"
  Delete "$INSTDIR\desinstaller-glanette.exe"
  Delete "$SMPROGRAMS\Glanette.lnk"
  ; Only an empty folder goes: never RMDir /r, whatever it holds.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${DESINSTALLATION}"
  DeleteRegKey HKLM "Software\Glanette"
SectionEnd
