; The program folder on the system PATH, added on request and taken back by the uninstaller.
; Only an entry this package added is ever removed (its text is kept in the settings key), and
; the rest of PATH is written back exactly as it was. makensis strings hold NSIS_MAX_STRLEN
; characters: a PATH that does not fit is left alone rather than written back cut short.

!macro PathEntryFunctions un

; $R0 with every ;-separated entry equal to $R1 (or to $R1\) left out; other entries, empty ones
; too, keep their order and text. Result in $R2.
Function ${un}PathWithout
  Push $3
  Push $4
  Push $5
  Push $6
  StrCpy $3 $R0
  StrCpy $R2 ""
  StrCpy $5 0
  ${Do}
    StrCpy $4 0
    ${Do}
      StrCpy $6 $3 1 $4
      ${IfThen} $6 == "" ${|} ${ExitDo} ${|}
      ${IfThen} $6 == ";" ${|} ${ExitDo} ${|}
      IntOp $4 $4 + 1
    ${Loop}
    StrCpy $6 $3 $4
    ${If} $6 != $R1
    ${AndIf} $6 != "$R1\"
      ${If} $5 == 0
        StrCpy $R2 $6
      ${Else}
        StrCpy $R2 "$R2;$6"
      ${EndIf}
      StrCpy $5 1
    ${EndIf}
    StrCpy $6 $3 1 $4
    ${IfThen} $6 == "" ${|} ${ExitDo} ${|}
    IntOp $4 $4 + 1
    StrCpy $3 $3 "" $4
  ${Loop}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
FunctionEnd

Function ${un}BroadcastEnvironment
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

Function ${un}RemoveProgramFolderFromPath
  ReadRegStr $R1 HKLM "${SETTINGS_KEY}" "PathEntry"
  ${IfThen} $R1 == "" ${|} Return ${|}
  ClearErrors
  ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${If} ${Errors}
    DetailPrint "PATH is too long to change here: remove $R1 from it yourself."
  ${Else}
    Call ${un}PathWithout
    ${If} $R2 != $R0
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $R2
      Call ${un}BroadcastEnvironment
    ${EndIf}
  ${EndIf}
  DeleteRegValue HKLM "${SETTINGS_KEY}" "PathEntry"
FunctionEnd

!macroend

Function AddProgramFolderToPath
  Call RemoveProgramFolderFromPath
  ClearErrors
  ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${If} ${Errors}
    DetailPrint "PATH is too long to change here: add $INSTDIR to it yourself."
    Return
  ${EndIf}
  StrCpy $R1 $INSTDIR
  Call PathWithout
  ${If} $R2 != $R0
    DetailPrint "$INSTDIR is on the PATH already."
    Return
  ${EndIf}
  StrLen $0 $R0
  StrLen $1 $INSTDIR
  IntOp $0 $0 + $1
  IntOp $0 $0 + 2
  ${If} $0 > ${NSIS_MAX_STRLEN}
    DetailPrint "PATH is too long to change here: add $INSTDIR to it yourself."
    Return
  ${EndIf}
  ${If} $R0 == ""
    StrCpy $R0 $INSTDIR
  ${Else}
    StrCpy $R0 "$R0;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $R0
  WriteRegStr HKLM "${SETTINGS_KEY}" "PathEntry" $INSTDIR
  Call BroadcastEnvironment
FunctionEnd
