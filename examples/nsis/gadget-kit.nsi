; gadget-kit.nsi - a set-up program for one help title. The installer copies
; the title's .chm and .chi into $INSTDIR\Help and registers it under
; "Gadget Kit\Reference" in the default HTML Help collection through the
; 64-bit shelver.dll; the uninstaller removes it from every collection and
; deletes the files again.
;
;   makensis [-DSHELVER_DLL=FILE] [-DOUTFILE=FILE] [-DDETAILS_FILE=C:\FILE] gadget-kit.nsi
;
; Every message of the library goes to the details view and, because a
; silent run (/S) shows none, to a log file: $INSTDIR\shelver-install.log
; for the installer, $TEMP\gadget-kit-uninstall.log for the uninstaller.
; On failure both end with the library's last message (exit status 2 when
; silent). DETAILS_FILE is for tests of silent runs: everything the details
; view shows, and the reason of an abort, is appended to it too.

Unicode true
; shelver.dll for x86 is thiscall, which the System plug-in cannot call.
Target amd64-unicode

!include LogicLib.nsh

!ifndef SHELVER_DLL
  !define SHELVER_DLL "..\..\build\win64\shelver.dll"
!endif
!ifndef OUTFILE
  !define OUTFILE "gadget-kit-setup.exe"
!endif

!define TITLE_KEY "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}"
!define TITLE_CONTENTS "Gadget Kit\Reference"
; SHELVER_REGISTRAR_SIZE of include/shelver/HelpRegistrar.h. System::Alloc
; takes it from GlobalAlloc, whose blocks are 16-byte aligned on x64.
!define REGISTRAR_SIZE 8192
!define INSTALL_LOG "$INSTDIR\shelver-install.log"
!define UNINSTALL_LOG "$TEMP\gadget-kit-uninstall.log"

Name "Gadget Kit Help"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Gadget Kit"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

; Keeps TEXT in DETAILS_FILE when there is one (uses $R9).
!macro SHELVER_KEEP_DETAIL TEXT
  !ifdef DETAILS_FILE
    FileOpen $R9 "${DETAILS_FILE}" a
    FileSeek $R9 0 END
    FileWrite $R9 "${TEXT}$\r$\n"
    FileClose $R9
  !endif
!macroend
!macro SHELVER_DETAIL TEXT
  DetailPrint "${TEXT}"
  !insertmacro SHELVER_KEEP_DETAIL "${TEXT}"
!macroend
!macro SHELVER_ABORT TEXT
  !insertmacro SHELVER_KEEP_DETAIL "${TEXT}"
  Abort "${TEXT}"
!macroend

Var Memory    ; the registrar's memory
Var Registrar ; the constructed registrar
Var Stdout    ; the C runtime's stdout, pointed at the log file
Var Result    ; what the last operation answered

!macro SHELVER_FUNCTIONS UN
; Constructs a registrar from $PLUGINSDIR\shelver.dll whose messages go to
; the log file named on the stack.
Function ${UN}ShelverBegin
  Exch $0
  Push $1
  ; The System plug-in of NSIS 3.08 makes no callbacks in 64-bit installers
  ; (its "k" type passes a null pointer), so the message callback is the C
  ; runtime's puts: on x64 the library's call (text, user data) is
  ; puts(text), the user data left unread in its register. puts writes each
  ; message and a newline to stdout as it arrives; stdout goes to the log.
  System::Call "msvcrt::__iob_func() p .r1"
  System::Int64Op $1 + 48 ; stdout is the second FILE, 48 bytes each on x64
  Pop $Stdout
  System::Call "msvcrt::_wfreopen(w r0, w 'w', p $Stdout) p .r1"
  ${If} $1 == 0
    !insertmacro SHELVER_ABORT "Unable to create $0"
  ${EndIf}
  System::Call "kernel32::GetModuleHandleW(w 'msvcrt.dll') p .r1"
  System::Call "kernel32::GetProcAddress(p r1, m 'puts') p .r1"
  ${If} $1 == 0
    !insertmacro SHELVER_ABORT "Unable to find puts in msvcrt.dll"
  ${EndIf}

  System::Alloc ${REGISTRAR_SIZE}
  Pop $Memory
  System::Call "$PLUGINSDIR\shelver.dll::#1(p $Memory) p .s" ; construct
  Pop $Registrar
  ${If} $Registrar == 0
  ${OrIf} $Registrar == error
    System::Free $Memory
    !insertmacro SHELVER_ABORT "Unable to load $PLUGINSDIR\shelver.dll"
  ${EndIf}
  System::Call "$PLUGINSDIR\shelver.dll::#4(p $Registrar, p r1, p 0)" ; SetMessageCallback
  Pop $1
  Pop $0
FunctionEnd

; Destroys the registrar, unloads the library, shows every line of the log
; file named on the stack in the details view and leaves the last non-empty
; one on the stack.
Function ${UN}ShelverEnd
  Exch $0
  Push $1
  Push $2
  Push $3
  System::Call "$PLUGINSDIR\shelver.dll::#2(p $Registrar) ?u" ; destroy, then unload
  System::Free $Memory
  System::Call "msvcrt::fclose(p $Stdout)"
  StrCpy $2 ""
  FileOpen $0 $0 r
  ${If} $0 != ""
    ${Do}
      ClearErrors
      FileRead $0 $1
      ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
      ; The line without its line end.
      ${Do}
        StrCpy $3 $1 1 -1
        ${If} $3 != "$\n"
        ${AndIf} $3 != "$\r"
          ${ExitDo}
        ${EndIf}
        StrCpy $1 $1 -1
      ${Loop}
      !insertmacro SHELVER_DETAIL $1
      ${IfThen} $1 != "" ${|} StrCpy $2 $1 ${|}
    ${Loop}
    FileClose $0
  ${EndIf}
  Pop $3
  Exch $2 ; the last message line in place of the saved $2
  Exch
  Pop $1
  Exch
  Pop $0
FunctionEnd
!macroend
!insertmacro SHELVER_FUNCTIONS ""
!insertmacro SHELVER_FUNCTIONS "un."

Section "Gadget Kit Help"
  SetOutPath "$INSTDIR\Help"
  File gadgets.chm
  File gadgets.chi
  WriteUninstaller "$INSTDIR\uninstall.exe"

  InitPluginsDir
  File "/oname=$PLUGINSDIR\shelver.dll" "${SHELVER_DLL}"
  Push "${INSTALL_LOG}"
  Call ShelverBegin
  ; Install: contents, .chm, .chi, key, LocationRef, version, collection
  ; (-1: the default one), backup, rebuild index.
  System::Call "$PLUGINSDIR\shelver.dll::#13(p $Registrar, m '${TITLE_CONTENTS}', \
      m '$INSTDIR\Help\gadgets.chm', m '$INSTDIR\Help\gadgets.chi', m '${TITLE_KEY}', \
      p 0, i 1, i -1, i 0, i 0) i .s"
  Pop $Result
  Push "${INSTALL_LOG}"
  Call ShelverEnd
  Pop $0
  ${If} $Result != 1
    !insertmacro SHELVER_ABORT "Registering the help title failed: $0"
  ${EndIf}
SectionEnd

Section "Uninstall"
  InitPluginsDir
  File "/oname=$PLUGINSDIR\shelver.dll" "${SHELVER_DLL}"
  Push "${UNINSTALL_LOG}"
  Call un.ShelverBegin
  ; Only a registered title is removed: Remove answers 0 for one that is
  ; not (any more), and that must not keep its files on the machine.
  System::Call "$PLUGINSDIR\shelver.dll::#19(p $Registrar, m '${TITLE_KEY}', i -1) i .s"
  Pop $Result
  ${If} $Result == 1
    ; Remove: contents, key, collection (-1: every one), backup, rebuild index.
    System::Call "$PLUGINSDIR\shelver.dll::#20(p $Registrar, m '${TITLE_CONTENTS}', \
        m '${TITLE_KEY}', i -1, i 0, i 0) i .s"
    Pop $Result
  ${Else}
    StrCpy $Result 1
  ${EndIf}
  Push "${UNINSTALL_LOG}"
  Call un.ShelverEnd
  Pop $0
  ${If} $Result != 1
    !insertmacro SHELVER_ABORT "Removing the help title failed: $0"
  ${EndIf}

  Delete "$INSTDIR\Help\gadgets.chm"
  Delete "$INSTDIR\Help\gadgets.chi"
  RMDir "$INSTDIR\Help"
  Delete "${INSTALL_LOG}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
