#include <shelver/HelpRegistrar.h>
#include <stdio.h>
#include <windows.h>

static void OnMessage(const char *text, void *user) {
  (void)user;
  puts(text);
}

int main(void) {
  static _Alignas(SHELVER_REGISTRAR_ALIGN) unsigned char memory[SHELVER_REGISTRAR_SIZE];
  HMODULE dll = LoadLibraryA("shelver.dll");
  if (!dll)
    return 1;
#define BIND(T, n) ((T)(void *)GetProcAddress(dll, MAKEINTRESOURCEA(n)))
  void *reg = BIND(ShelverConstructFn, SHELVER_ORD_CONSTRUCT)(memory);
  ShelverSetMessageCallbackFn listen =
      BIND(ShelverSetMessageCallbackFn, SHELVER_ORD_SET_MESSAGE_CALLBACK);
  listen(reg, OnMessage, NULL);
  ShelverInstallFn install = BIND(ShelverInstallFn, SHELVER_ORD_INSTALL);
  int ok = install(reg, "Widget SDK\\Reference", "C:\\Widgets\\widgets.chm",
                   "C:\\Widgets\\widgets.chi", "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}",
                   NULL, 1, -1, 0, 0);
  BIND(ShelverDestructFn, SHELVER_ORD_DESTRUCT)(reg);
  FreeLibrary(dll);
  return ok ? 0 : 1;
}
