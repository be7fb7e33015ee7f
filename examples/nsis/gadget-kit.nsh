; gadget-kit.nsh - the set-up program for one help title, shared by the
; three example installers (gadget-kit-x86-ansi.nsi, gadget-kit-x86-unicode.nsi,
; gadget-kit-x64.nsi), which set the NSIS target and include this file.
;
; The installer copies the title's .chm and .chi into $INSTDIR\Help and
; registers them with ShelverNsis under "Gadget Kit\Reference" in the
; default HTML Help collection (or the one given as /COLLECTION=N on the
; installer's command line); the uninstaller removes the title from every
; collection when it is registered there, then deletes the files.
;
;   makensis [-DSHELVER_PLUGINS=DIR] [-DOUTFILE=FILE] [-DDETAILS_FILE=C:\FILE] gadget-kit-TARGET.nsi
;
; SHELVER_PLUGINS is the folder holding Plugins\<target>\ShelverNsis.dll
; (a build folder, or an install prefix of shelver). Every message of the
; library shows in the details view as it arrives and goes to a log file:
; $INSTDIR\shelver-install.log for the installer, $TEMP\gadget-kit-uninstall.log
; for the uninstaller. On failure both stop with the reason the plug-in
; gives under "error" (exit status 2 when silent), having changed no help file. DETAILS_FILE is for tests of silent runs:
; the reason of an abort is appended to it.

!include LogicLib.nsh
!include FileFunc.nsh

!ifndef SHELVER_PLUGINS
  !error "define SHELVER_PLUGINS (the folder holding Plugins\<target>\ShelverNsis.dll)"
!endif
!addplugindir /x86-ansi "${SHELVER_PLUGINS}/x86-ansi"
!addplugindir /x86-unicode "${SHELVER_PLUGINS}/x86-unicode"
!addplugindir /amd64-unicode "${SHELVER_PLUGINS}/amd64-unicode"
!ifndef OUTFILE
  !define OUTFILE "gadget-kit-setup.exe"
!endif

!define TITLE_KEY "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}"
!define TITLE_CONTENTS "Gadget Kit\Reference"
!define INSTALL_LOG "$INSTDIR\shelver-install.log"
!define UNINSTALL_LOG "$TEMP\gadget-kit-uninstall.log"

Name "Gadget Kit Help"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

!macro GADGET_ABORT TEXT
  !ifdef DETAILS_FILE
    FileOpen $R9 "${DETAILS_FILE}" a
    FileSeek $R9 0 END
    FileWrite $R9 "${TEXT}$\r$\n"
    FileClose $R9
  !endif
  Abort "${TEXT}"
!macroend

Var Collection ; -1: the default collection

Function .onInit
  StrCpy $Collection -1
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/COLLECTION=" $1
  ${IfNot} ${Errors}
    StrCpy $Collection $1
  ${EndIf}
FunctionEnd

Section "Gadget Kit Help"
  SetOutPath "$INSTDIR\Help"
  File gadgets.chm
  File gadgets.chi
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Install [options] contents chm chi key: "ok", or "error" and why.
  ShelverNsis::Install /collection $Collection /version 1 /log "${INSTALL_LOG}" \
      "${TITLE_CONTENTS}" "$INSTDIR\Help\gadgets.chm" "$INSTDIR\Help\gadgets.chi" \
      "${TITLE_KEY}"
  Pop $0
  ${If} $0 != ok
    Pop $1
    !insertmacro GADGET_ABORT "Registering the help title failed: $1"
  ${EndIf}
SectionEnd

Section "Uninstall"
  ; Only a registered title is removed: Remove fails for one that is not
  ; (any more), and that must not keep its files on the machine.
  ShelverNsis::CheckDocCompilation /log "${UNINSTALL_LOG}" "${TITLE_KEY}"
  Pop $0
  ${If} $0 == ok
    ; Without /collection: from every collection.
    ShelverNsis::Remove /log "${UNINSTALL_LOG}" "${TITLE_CONTENTS}" "${TITLE_KEY}"
    Pop $0
    ${If} $0 != ok
      Pop $1
      !insertmacro GADGET_ABORT "Removing the help title failed: $1"
    ${EndIf}
  ${Else}
    Pop $1 ; why it is not registered: nothing to remove
  ${EndIf}

  Delete "$INSTDIR\Help\gadgets.chm"
  Delete "$INSTDIR\Help\gadgets.chi"
  RMDir "$INSTDIR\Help"
  Delete "${INSTALL_LOG}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
