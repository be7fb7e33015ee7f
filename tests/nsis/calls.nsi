; calls.nsi - a silent set-up program that calls every function of the
; ShelverNsis plug-in and writes what each one pushed to RESULTS, one line
; per popped text, for tests/nsis/calls.sh to check.
;
;   makensis -DNSIS_TARGET=T -DUNICODE_FLAG=true|false -DSHELVER_PLUGINS=DIR
;            -DOUTFILE=FILE -DRESULTS=C:\FILE -DLOG=C:\FILE [-DLOCKED] calls.nsi
;
; With LOCKED it makes instead the calls for while another set-up holds the
; lock: each waits its /wait bound and answers error.

Unicode ${UNICODE_FLAG}
Target ${NSIS_TARGET}
!addplugindir /${NSIS_TARGET} "${SHELVER_PLUGINS}/${NSIS_TARGET}"
!include LogicLib.nsh

Name "ShelverNsis calls"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent

!define KEY "{5D2E8F41-7A3B-4C9D-8E1F-2B4A6C8D0E13}"
!define BACKUP_KEY "{9E4B1C27-6F3A-4D58-B2E0-7C1D9A3F5B64}"
!define HELP "C:\ProgramData\Microsoft\HTML Help"

Var Results

!macro WRITE TEXT
  FileWrite $Results "${TEXT}$\r$\n"
!macroend

; Pops a result and writes it; "error" and "ok" are followed by what is
; under them: the message, or COUNT values.
!macro RESULT WHAT COUNT
  Pop $0
  !insertmacro WRITE "${WHAT}: $0"
  ${If} $0 == error
    Pop $0
    !insertmacro WRITE "  $0"
  ${Else}
    ${For} $1 1 ${COUNT}
      Pop $0
      !insertmacro WRITE "  $0"
    ${Next}
  ${EndIf}
!macroend

; The script callback: each line of each message, as it arrives.
Function OnMessage
  Exch $0
  !insertmacro WRITE "message: $0"
  Pop $0
FunctionEnd

!ifdef LOCKED
Section
  FileOpen $Results "${RESULTS}" w
  ShelverNsis::Install /wait 1 /version 2 "Gadget Kit\Locked" "C:\Gadgets\gadgets.chm" \
      "C:\Gadgets\gadgets.chi" "${KEY}"
  !insertmacro RESULT "Install locked" 0
  ShelverNsis::InstallLocation /wait 0 /title "Gadget Disc" GadgetDisc "C:\Gadgets\gadgets.chm"
  !insertmacro RESULT "InstallLocation locked" 0
  ShelverNsis::Environment /wait 0
  !insertmacro RESULT "Environment locked" 0
  FileClose $Results
SectionEnd
!else
Section
  FileOpen $Results "${RESULTS}" w

  ; The environment: help directory, default collection, count, then per
  ; collection its number, title and .col file.
  ShelverNsis::Environment
  Pop $0
  !insertmacro WRITE "Environment: $0"
  ${If} $0 == ok
    Pop $0
    !insertmacro WRITE "  $0"
    Pop $0
    !insertmacro WRITE "  $0"
    Pop $2
    !insertmacro WRITE "  $2"
    ${For} $3 1 $2
      !insertmacro RESULT "collection" 2
    ${Next}
  ${Else}
    Pop $0
    !insertmacro WRITE "  $0"
  ${EndIf}

  ; Location operations, their messages to LOG.
  ShelverNsis::InstallLocation /log "${LOG}" /title "Gadget Disc" /volume GADGET1 \
      GadgetDisc "C:\Gadgets\gadgets.chm"
  !insertmacro RESULT "InstallLocation" 0
  ShelverNsis::CheckLocation /log "${LOG}" GadgetDisc
  !insertmacro RESULT "CheckLocation" 0
  ShelverNsis::RemoveLocation /log "${LOG}" GadgetDisc
  !insertmacro RESULT "RemoveLocation" 0
  ShelverNsis::CheckLocation /log "${LOG}" GadgetDisc
  !insertmacro RESULT "CheckLocation" 0

  ; Install, found by CheckCOL, removed through the script callback.
  ShelverNsis::Install /version 2 "Gadget Kit\Calls" "C:\Gadgets\gadgets.chm" \
      "C:\Gadgets\gadgets.chi" "${KEY}"
  !insertmacro RESULT "Install" 0
  ShelverNsis::CheckCOL /wait 0 "Gadget Kit\Calls" "${KEY}"
  !insertmacro RESULT "CheckCOL" 2
  ShelverNsis::CheckCOL "Gadget Kit\Elsewhere" ""
  !insertmacro RESULT "CheckCOL" 2
  GetFunctionAddress $4 OnMessage
  ShelverNsis::Remove /callback $4 /collection 3 "Gadget Kit\Calls" "${KEY}"
  !insertmacro RESULT "Remove" 0
  ShelverNsis::CheckDocCompilation "${KEY}"
  !insertmacro RESULT "CheckDocCompilation" 0

  ; The calling form: mistakes are errors, and the script's stack below the
  ; call's arguments stays as it was.
  Push below
  ShelverNsis::CheckLocation /bogus GadgetDisc
  !insertmacro RESULT "unknown option" 0
  ShelverNsis::Remove /collection three "Gadget Kit\Calls" "${KEY}"
  !insertmacro RESULT "not a number" 0
  ShelverNsis::CheckLocation /log "${LOG}" /log "${LOG}" GadgetDisc
  !insertmacro RESULT "twice" 0
  ShelverNsis::CheckLocation /-- /GadgetDisc
  !insertmacro RESULT "after /--" 0
  ShelverNsis::CheckLocation /wait x GadgetDisc
  !insertmacro RESULT "wait not a number" 0
  ShelverNsis::Remove /wait -1 "Gadget Kit\Calls" "${KEY}"
  !insertmacro RESULT "wait below 0" 0
  ShelverNsis::Environment
  Pop $0
  StrCpy $1 0
  ${If} $0 == ok
    ; help directory, default, count and three texts per collection
    Pop $0
    Pop $0
    Pop $2
    ${For} $3 1 $2
      Pop $0
      Pop $0
      Pop $0
    ${Next}
  ${EndIf}
  Pop $0
  !insertmacro WRITE "stack: $0"

!if ${NSIS_CHAR_SIZE} > 1
  ; Unicode: a character of the ANSI code page goes through as it is...
  ShelverNsis::Install "Gadget Kit\Caf${U+00E9}" "C:\Gadgets\gadgets.chm" \
      "C:\Gadgets\gadgets.chi" "${KEY}"
  !insertmacro RESULT "Install cafe" 0
  ShelverNsis::CheckCOL "Gadget Kit\Caf${U+00E9}" ""
  !insertmacro RESULT "CheckCOL cafe" 2
  ; ...one it cannot hold is refused, never replaced by a look-alike.
  ShelverNsis::Install "Gadget Kit\${U+0100}" "C:\Gadgets\gadgets.chm" \
      "C:\Gadgets\gadgets.chi" "${KEY}"
  !insertmacro RESULT "Install A-macron" 0
  ShelverNsis::CheckLocation "${U+1F600}"
  !insertmacro RESULT "CheckLocation emoji" 0
!endif

  ; /backup and /rebuildindex, which take no value: each stands right before
  ; a text the call needs, so that one taking a value would show. The help
  ; folder after the install is kept for the test to compare.
  ShelverNsis::Install /version 3 /backup /rebuildindex "Gadget Kit\Backed Up" \
      "C:\Gadgets\gadgets.chm" "C:\Gadgets\gadgets.chi" "${BACKUP_KEY}"
  !insertmacro RESULT "Install backup" 0
  CreateDirectory "C:\after-install"
  CopyFiles /SILENT "${HELP}\*.*" "C:\after-install"
  ShelverNsis::Remove /rebuildindex /backup "Gadget Kit\Backed Up" "${BACKUP_KEY}"
  !insertmacro RESULT "Remove backup" 0

  FileClose $Results
SectionEnd
!endif
