; gadget-kit-x86-ansi.nsi - the example set-up program as a 32-bit ANSI
; installer (see gadget-kit.nsh).
Unicode false
Target x86-ansi
!ifndef SHELVER_PLUGINS
  !define SHELVER_PLUGINS "..\..\build\win32\Plugins"
!endif
InstallDir "$PROGRAMFILES\Gadget Kit"
!include "gadget-kit.nsh"
