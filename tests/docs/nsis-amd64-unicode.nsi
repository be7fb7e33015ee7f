; The raw System-plug-in example of doc/nsis.md, as a 64-bit set-up
; program makensis builds (tests/docs/nsis.sh).
Unicode true
Target amd64-unicode
OutFile "${OUT}"
InstallDir "$TEMP\Gadget Kit"
RequestExecutionLevel user
SilentInstall silent

Section "By ordinal"
  InitPluginsDir
  File "/oname=$PLUGINSDIR\shelver.dll" "${SHELVER_DLL}"
  System::Call "msvcrt::__iob_func() p .r1"   ; stdout: the second FILE, 48 bytes each
  System::Int64Op $1 + 48
  Pop $R2
  System::Call "msvcrt::_wfreopen(w '$INSTDIR\setup.log', w 'w', p $R2) p .r1"
  System::Call "kernel32::GetModuleHandleW(w 'msvcrt.dll') p .r1"
  System::Call "kernel32::GetProcAddress(p r1, m 'puts') p .r1"
  System::Alloc 8192
  Pop $R0
  System::Call "$PLUGINSDIR\shelver.dll::#1(p $R0) p .R1"         ; construct
  System::Call "$PLUGINSDIR\shelver.dll::#4(p $R1, p r1, p 0)"    ; SetMessageCallback
  System::Call "$PLUGINSDIR\shelver.dll::#13(p $R1, m 'Gadget Kit\Reference', \
      m '$INSTDIR\Help\gadgets.chm', m '$INSTDIR\Help\gadgets.chi', \
      m '{3A7C5E91-2D4B-4F6A-9C8E-1B0D2F4A6C83}', p 0, i 1, i -1, i 0, i 0) i .r0"
  System::Call "$PLUGINSDIR\shelver.dll::#2(p $R1) ?u"            ; destroy, unload
  System::Free $R0
  System::Call "msvcrt::fclose(p $R2)"                            ; $0: 1 on success
SectionEnd
