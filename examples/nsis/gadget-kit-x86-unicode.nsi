; gadget-kit-x86-unicode.nsi - the example set-up program as a 32-bit
; Unicode installer (see gadget-kit.nsh).
Unicode true
Target x86-unicode
!ifndef SHELVER_PLUGINS
  !define SHELVER_PLUGINS "..\..\build\win32\Plugins"
!endif
InstallDir "$PROGRAMFILES\Gadget Kit"
!include "gadget-kit.nsh"
