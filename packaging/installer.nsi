; The Windows installer: the two DLLs into the host application's plug-in folder, the tools and
; their documents into the program folder, an uninstaller in Add/Remove Programs.
;   makensis -DVERSION=X.Y.Z -DSTAGE=FOLDER -DOUTFILE=SETUP.exe installer.nsi
; STAGE holds the files to ship, as the release archive has them.
;
; Unattended: setup.exe /S /HOSTDIR=FOLDER [/PATH] [/D=PROGRAM_FOLDER]
; (/D last, unquoted). Uninstall: uninstall.exe /S. Exit code 0 installed; 2 refused (a host
; folder that does not exist) or stopped (a file in use by a running host).

Unicode true
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include WordFunc.nsh

!define PRODUCT "Kavelo Trell DM1105 DVB-S"
!define COMPANY "Kavelo Trell contributors"
!define SETTINGS_KEY "Software\Kavelo Trell"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KaveloTrell"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define STD_ERROR_HANDLE -12

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Kavelo Trell"
InstallDirRegKey HKLM "${SETTINGS_KEY}" "ProgramFolder"
RequestExecutionLevel admin
; A DLL a running host holds loaded cannot be replaced: the install stops there (retry or
; cancel) rather than skip the file and report success with the old plug-in in place.
AllowSkipFiles off
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${COMPANY}. MIT licence."

Var HostDir

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} plug-in (Kavelo_Trell.dll), the I2C library (I2C.dll) and the command-line tools trellhost and trelli2c, version ${VERSION}.$\r$\n$\r$\nThe host must be a 32-bit DVB application: both DLLs are 32-bit, and a 64-bit application cannot load them.$\r$\n$\r$\nThe card's own driver (Hal.dll, TunerS.dll, its capture filter) is not part of this package: install it as the card's maker says. This installer never installs, changes or removes it."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"

!define MUI_PAGE_HEADER_TEXT "Host application's plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where your 32-bit DVB application loads device plug-ins from."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Kavelo_Trell.dll and I2C.dll go into the folder from which your DVB application loads its device plug-ins, usually the Devices folder inside the application's own folder. The application must be a 32-bit program. The folder must already exist."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Plug-in folder"
!define MUI_DIRECTORYPAGE_VARIABLE $HostDir
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE HostDirLeave
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_HEADER_TEXT "Program folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where the tools, this package's documents and the uninstaller go."
!define MUI_DIRECTORYPAGE_TEXT_TOP "trellhost.exe and trelli2c.exe, the read-me, the licence and the uninstaller go into this folder."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Start your DVB application and choose the device $\"Kavelo Trell DM1105 DVB-S1$\".$\r$\n$\r$\nREADME.txt in $INSTDIR says how to check the card with trellhost and trelli2c."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "This removes Kavelo_Trell.dll and I2C.dll from the plug-in folder $HostDir, and the tools, their documents and the uninstaller from the folder below. The card's driver and any other file in those folders stay."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!addincludedir "${__FILEDIR__}"
!include "path_entry.nsh"
!insertmacro PathEntryFunctions ""
!insertmacro PathEntryFunctions "un."

; A refusal is told in a message box, or in silent mode on the installer's standard error (the
; console that started it, when nothing was redirected), and ends it with exit code 2.
Function Refuse
  Exch $0
  ${If} ${Silent}
    System::Call 'kernel32::GetStdHandle(i ${STD_ERROR_HANDLE}) p .r1'
    ${If} $1 == 0
    ${OrIf} $1 == -1
      System::Call 'kernel32::AttachConsole(i -1)'
      System::Call 'kernel32::GetStdHandle(i ${STD_ERROR_HANDLE}) p .r1'
    ${EndIf}
    StrCpy $0 "setup: $0$\r$\n"
    StrLen $2 $0
    System::Call 'kernel32::WriteFile(p r1, m r0, i r2, *i .r3, p 0)'
  ${Else}
    MessageBox MB_OK|MB_ICONSTOP $0
  ${EndIf}
  Pop $0
FunctionEnd

!macro CheckHostDir
  ${IfNot} ${FileExists} "$HostDir\*.*"
    Push "The host application's plug-in folder $\"$HostDir$\" does not exist. Give the folder from which your 32-bit DVB application loads device plug-ins (for example its Devices folder); it is not created."
    Call Refuse
    ${If} ${Silent}
      SetErrorLevel 2
      Quit
    ${EndIf}
    Abort
  ${EndIf}
!macroend

Function HostDirLeave
  !insertmacro CheckHostDir
FunctionEnd


Section "Plug-in and tools" SectionMain
  SectionIn RO
  ; A previous install into another host folder leaves no plug-in behind there.
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "HostFolder"
  ${If} $0 != ""
  ${AndIf} $0 != $HostDir
    Delete "$0\Kavelo_Trell.dll"
    Delete "$0\I2C.dll"
  ${EndIf}

  SetOutPath "$HostDir"
  File "${STAGE}\Kavelo_Trell.dll"
  File "${STAGE}\I2C.dll"

  SetOutPath "$INSTDIR"
  File "${STAGE}\trellhost.exe"
  File "${STAGE}\trelli2c.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${SETTINGS_KEY}" "HostFolder" "$HostDir"
  WriteRegStr HKLM "${SETTINGS_KEY}" "ProgramFolder" "$INSTDIR"
  WriteRegStr HKLM "${SETTINGS_KEY}" "Version" "${VERSION}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Add to the PATH" SectionPath
  Call AddProgramFolderToPath
SectionEnd

; An install without the PATH choice takes back the entry an earlier install added.
Section "-path not asked for"
  ${IfNot} ${SectionIsSelected} ${SectionPath}
    Call RemoveProgramFolderFromPath
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionMain} "Kavelo_Trell.dll and I2C.dll into the plug-in folder; trellhost, trelli2c, read-me and licence into the program folder."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} "Adds the program folder to the PATH, so that a command prompt runs trellhost and trelli2c from any folder."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; After the sections: it selects the PATH section for /PATH.
Function .onInit
  ReadRegStr $HostDir HKLM "${SETTINGS_KEY}" "HostFolder"
  ${If} $HostDir == ""
    StrCpy $HostDir "$PROGRAMFILES\DVB\Devices"
  ${EndIf}
  ${GetParameters} $0
  ; A shell that quotes the whole argument ("/HOSTDIR=C:\a b") gives the form GetOptions reads.
  ${WordReplace} $0 '"/HOSTDIR=' '/HOSTDIR="' "+" $0
  ClearErrors
  ${GetOptions} $0 "/HOSTDIR=" $1
  ${IfNot} ${Errors}
    StrCpy $HostDir $1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionPath}
  ${EndIf}
  ${If} ${Silent}
    !insertmacro CheckHostDir
  ${EndIf}
FunctionEnd

Function un.onInit
  ReadRegStr $HostDir HKLM "${SETTINGS_KEY}" "HostFolder"
FunctionEnd

; Only the files this package put there: the driver's files and the user's own stay, and so
; does a folder that still holds any.
Section "Uninstall"
  Call un.RemoveProgramFolderFromPath
  ${If} $HostDir != ""
    Delete "$HostDir\Kavelo_Trell.dll"
    Delete "$HostDir\I2C.dll"
  ${EndIf}
  Delete "$INSTDIR\trellhost.exe"
  Delete "$INSTDIR\trelli2c.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${SETTINGS_KEY}"
SectionEnd
