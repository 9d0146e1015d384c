; The Windows installer: the programs in one folder, a start-menu entry,
; .toml notebooks opened by foucault-report, an uninstaller.
; makensis -DVERSION=1.0.0 -DSTAGE=folder -DOUTFILE=setup.exe foucault.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define NAME "Foucault"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Foucault"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Foucault"
InstallDirRegKey HKLM "Software\Foucault" "InstallDir"
Icon "${STAGE}\foucault.ico"
UninstallIcon "${STAGE}\foucault.ico"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "See LICENSE.txt"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Foucault"
  CreateShortcut "$SMPROGRAMS\Foucault\Foucault.lnk" "$INSTDIR\foucault.exe" "" "$INSTDIR\foucault.ico"
  CreateShortcut "$SMPROGRAMS\Foucault\Foucault README.lnk" "$INSTDIR\README.md"
  ; A .toml notebook opens as its HTML report.
  WriteRegStr HKLM "Software\Classes\.toml" "" "Foucault.Notebook"
  WriteRegStr HKLM "Software\Classes\Foucault.Notebook" "" "Foucault mirror notebook"
  WriteRegStr HKLM "Software\Classes\Foucault.Notebook\DefaultIcon" "" "$INSTDIR\foucault.ico"
  WriteRegStr HKLM "Software\Classes\Foucault.Notebook\shell\open\command" "" \
    '"$INSTDIR\foucault-report.exe" "%1" --html "%1.html" --open'
  WriteRegStr HKLM "Software\Foucault" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\foucault.ico"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Foucault\Foucault.lnk"
  Delete "$SMPROGRAMS\Foucault\Foucault README.lnk"
  RMDir "$SMPROGRAMS\Foucault"
  DeleteRegKey HKLM "Software\Classes\Foucault.Notebook"
  ReadRegStr $0 HKLM "Software\Classes\.toml" ""
  StrCmp $0 "Foucault.Notebook" 0 +2
  DeleteRegKey HKLM "Software\Classes\.toml"
  DeleteRegKey HKLM "${KEY}"
  DeleteRegKey HKLM "Software\Foucault"
  ; The installed files only: a journal lives in the user's %APPDATA%.
  RMDir /r "$INSTDIR"
SectionEnd
