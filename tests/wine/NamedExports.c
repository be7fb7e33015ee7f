/* A DLL that exports by name: CheckExports.cmake must reject it. */
int __cdecl FirstExport(void) { return 1; }
int __cdecl SecondExport(void) { return 2; }
