; Shelver.nsh: the ShelverNsis plug-in's calls as macros, each popping what
; its call pushes, so that a script reads one result variable:
;
;   !include Shelver.nsh
;   ${ShelverInstall} "" "Gadget Kit\Reference" "$INSTDIR\gadgets.chm" \
;       "$INSTDIR\gadgets.chi" "{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}" $0
;   ${If} $0 != ok
;     Abort "Registering the help title failed: $0"
;   ${EndIf}
;
; The result variable holds "ok", or else the line the plug-in pushes below
; "error": the operation's reason, or the last message (the plug-in's own
; begin "ShelverNsis::"). The first argument holds the options, as the
; plug-in takes them ("/collection 2 /backup", '/log "$INSTDIR\help.log"',
; or "" for none); the texts after it are passed behind /--, so that one
; may begin with "/".
;
;   ${ShelverInstall}             OPTIONS CONTENTS CHM CHI KEY RESULT
;   ${ShelverRemove}              OPTIONS CONTENTS KEY RESULT
;   ${ShelverCheckDocCompilation} OPTIONS KEY RESULT
;   ${ShelverCheckCOL}            OPTIONS CONTENTS KEY RESULT LEVEL KEYFOUND
;   ${ShelverInstallLocation}     OPTIONS LOCATIONREF LOCATION RESULT
;   ${ShelverCheckLocation}       OPTIONS LOCATIONREF RESULT
;   ${ShelverRemoveLocation}      OPTIONS LOCATIONREF RESULT
;
; CheckCOL sets LEVEL and KEYFOUND on "ok" and empties them otherwise.
; Environment pushes a list of varying length: call ShelverNsis::Environment
; itself (doc/nsis.md).
;
; The plug-in is looked up in ..\Plugins\<target>\ beside this file's folder
; (the release's nsis\ tree), and in NSIS's own Plugins folder when this
; file has been unpacked into an NSIS installation.

!ifndef SHELVER_NSH_INCLUDED
!define SHELVER_NSH_INCLUDED

!addplugindir /x86-ansi "${__FILEDIR__}\..\Plugins\x86-ansi"
!addplugindir /x86-unicode "${__FILEDIR__}\..\Plugins\x86-unicode"
!addplugindir /amd64-unicode "${__FILEDIR__}\..\Plugins\amd64-unicode"

; "ok" stays in RESULT; after "error", the line below it replaces it.
!macro _ShelverResult _RESULT
  Pop ${_RESULT}
  StrCmp ${_RESULT} "ok" +2
  Pop ${_RESULT}
!macroend

!macro _ShelverInstall _OPTIONS _CONTENTS _CHM _CHI _KEY _RESULT
  ShelverNsis::Install ${_OPTIONS} /-- "${_CONTENTS}" "${_CHM}" "${_CHI}" "${_KEY}"
  !insertmacro _ShelverResult ${_RESULT}
!macroend
!define ShelverInstall "!insertmacro _ShelverInstall"

!macro _ShelverRemove _OPTIONS _CONTENTS _KEY _RESULT
  ShelverNsis::Remove ${_OPTIONS} /-- "${_CONTENTS}" "${_KEY}"
  !insertmacro _ShelverResult ${_RESULT}
!macroend
!define ShelverRemove "!insertmacro _ShelverRemove"

!macro _ShelverCheckDocCompilation _OPTIONS _KEY _RESULT
  ShelverNsis::CheckDocCompilation ${_OPTIONS} /-- "${_KEY}"
  !insertmacro _ShelverResult ${_RESULT}
!macroend
!define ShelverCheckDocCompilation "!insertmacro _ShelverCheckDocCompilation"

!macro _ShelverCheckCOL _OPTIONS _CONTENTS _KEY _RESULT _LEVEL _KEYFOUND
  ShelverNsis::CheckCOL ${_OPTIONS} /-- "${_CONTENTS}" "${_KEY}"
  Pop ${_RESULT}
  StrCpy ${_LEVEL} ""
  StrCpy ${_KEYFOUND} ""
  StrCmp ${_RESULT} "ok" 0 +3
  Pop ${_LEVEL}
  Pop ${_KEYFOUND}
  StrCmp ${_RESULT} "ok" +2
  Pop ${_RESULT}
!macroend
!define ShelverCheckCOL "!insertmacro _ShelverCheckCOL"

!macro _ShelverInstallLocation _OPTIONS _LOCATIONREF _LOCATION _RESULT
  ShelverNsis::InstallLocation ${_OPTIONS} /-- "${_LOCATIONREF}" "${_LOCATION}"
  !insertmacro _ShelverResult ${_RESULT}
!macroend
!define ShelverInstallLocation "!insertmacro _ShelverInstallLocation"

!macro _ShelverCheckLocation _OPTIONS _LOCATIONREF _RESULT
  ShelverNsis::CheckLocation ${_OPTIONS} /-- "${_LOCATIONREF}"
  !insertmacro _ShelverResult ${_RESULT}
!macroend
!define ShelverCheckLocation "!insertmacro _ShelverCheckLocation"

!macro _ShelverRemoveLocation _OPTIONS _LOCATIONREF _RESULT
  ShelverNsis::RemoveLocation ${_OPTIONS} /-- "${_LOCATIONREF}"
  !insertmacro _ShelverResult ${_RESULT}
!macroend
!define ShelverRemoveLocation "!insertmacro _ShelverRemoveLocation"

!endif
