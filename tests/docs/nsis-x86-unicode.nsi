; The NSIS examples of the front page, doc/nsis.md and doc/release.md, as a
; set-up program that makensis builds against the plug-ins of the build
; (tests/docs/nsis.sh).
; The examples name an installed plug-in folder; SHELVER_PLUGINS is the
; build's, and SHELVER_INCLUDE the folder of Shelver.nsh.
Unicode true
Target x86-unicode
!include LogicLib.nsh
!addincludedir "${SHELVER_INCLUDE}"
!addplugindir /x86-unicode "${SHELVER_PLUGINS}/x86-unicode"
OutFile "${OUT}"
InstallDir "$TEMP\Gadget Kit"
RequestExecutionLevel user
SilentInstall silent

Section "Quick start"
  !addplugindir /x86-unicode "C:\shelver\Plugins\x86-unicode"
  ShelverNsis::Install "Gadget Kit\Reference" "$INSTDIR\Help\gadgets.chm" \
      "$INSTDIR\Help\gadgets.chi" "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}"
  Pop $0            ; "ok" or "error"
SectionEnd

Section "With a log"
  !addplugindir /x86-unicode "C:\shelver\Plugins\x86-unicode"
  ShelverNsis::Install /log "$INSTDIR\help.log" "Gadget Kit\Reference" \
      "$INSTDIR\Help\gadgets.chm" "$INSTDIR\Help\gadgets.chi" \
      "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}"
  Pop $0            ; "ok" or "error"
  ${If} $0 != ok
    Pop $1          ; why, in one line
    Abort "Registering the help title failed: $1"
  ${EndIf}
SectionEnd

Section "The header's macros"
  !include Shelver.nsh
  ${ShelverInstall} "" "Gadget Kit\Reference" "$INSTDIR\gadgets.chm" \
      "$INSTDIR\gadgets.chi" "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}" $0
  ${If} $0 != ok
    Abort "Registering the help title failed: $0"
  ${EndIf}
  ${ShelverCheckCOL} "" "Gadget Kit\Reference" \
      "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}" $0 $1 $2   ; ok, 3, the key
  ${ShelverRemove} "" "Gadget Kit\Reference" "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}" $0
SectionEnd
