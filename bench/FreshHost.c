/* FreshHost.c - the smallest set-up program: loads the Linux library, binds
 * it by ordinal and makes one Install, as a fresh process. The benchmark
 * times it whole against the shelver command and the pugixml program.
 *
 *   shelver_bench_host LIBRARY CONTENTS CHM CHI KEY
 *
 * The Windows machine is the Wine prefix named by WINEPREFIX. Every message
 * goes to standard output, one a line, as the command prints them. Exit
 * status 0 when Install answered 1.
 */
#include "shelver/HelpRegistrar.h"

#include <dlfcn.h>
#include <stdio.h>

static void OnMessage(const char *pszText, void *pUserData) {
  (void)pUserData;
  fputs(pszText, stdout);
  putc('\n', stdout);
}

static void OnDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                         void *pUserData) {
  (void)pUserData;
  fprintf(stderr, "(document):%d:%d: %d: %s\n", nLine, nColumn, nCode, pszText);
}

int main(int argc, char **argv) {
  static _Alignas(SHELVER_REGISTRAR_ALIGN) unsigned char memory[SHELVER_REGISTRAR_SIZE];
  void *pLibrary;
  ShelverOrdinalFn ordinal;
  void *pRegistrar;
  int bOk;
  if (argc != 6) {
    fprintf(stderr, "usage: shelver_bench_host LIBRARY CONTENTS CHM CHI KEY\n");
    return 2;
  }
  pLibrary = dlopen(argv[1], RTLD_NOW);
  if (!pLibrary) {
    fprintf(stderr, "shelver_bench_host: %s\n", dlerror());
    return 2;
  }
  *(void **)&ordinal = dlsym(pLibrary, SHELVER_ORDINAL_SYMBOL);
  if (!ordinal) {
    fprintf(stderr, "shelver_bench_host: no %s\n", SHELVER_ORDINAL_SYMBOL);
    return 2;
  }
#define BIND(T, n) ((T)ordinal(n))
  pRegistrar = BIND(ShelverConstructFn, SHELVER_ORD_CONSTRUCT)(memory);
  BIND(ShelverSetMessageCallbackFn, SHELVER_ORD_SET_MESSAGE_CALLBACK)
  (pRegistrar, OnMessage, NULL);
  BIND(ShelverSetParserCallbackFn, SHELVER_ORD_SET_PARSER_CALLBACK)
  (pRegistrar, OnDiagnostic, NULL);
  bOk = BIND(ShelverInstallFn, SHELVER_ORD_INSTALL)(pRegistrar, argv[2], argv[3], argv[4],
                                                    argv[5], NULL, 1, -1, 0, 0);
  BIND(ShelverDestructFn, SHELVER_ORD_DESTRUCT)(pRegistrar);
  dlclose(pLibrary);
  return bOk ? 0 : 1;
}
