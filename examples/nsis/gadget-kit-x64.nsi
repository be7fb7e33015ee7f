; gadget-kit-x64.nsi - the example set-up program as a 64-bit installer
; (see gadget-kit.nsh).
Unicode true
Target amd64-unicode
!ifndef SHELVER_PLUGINS
  !define SHELVER_PLUGINS "..\..\build\win64\Plugins"
!endif
InstallDir "$PROGRAMFILES64\Gadget Kit"
!include "gadget-kit.nsh"
