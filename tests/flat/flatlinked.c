/* flatlinked.c - a host linked against an import library (no
 * GetProcAddress): the names and, on x86, the __stdcall decoration of the
 * import library must meet the DLL's undecorated exports. */
#include "shelver/ShelverApi.h"

#include <stdio.h>

int main(void) {
  int nCode = -1, nNeeded = 0;
  char szReason[64];
  if (ShelverApiVersion() != SHELVER_API_VERSION) {
    printf("FAILED: version\n");
    return 1;
  }
  /* Reading the reason with a size and no buffer is refused and leaves the
   * last failure as it was. */
  if (ShelverGetLastFailureA(&nCode, NULL, 5, &nNeeded) != SHELVER_E_INVALID_ARGUMENT ||
      ShelverGetLastFailureA(&nCode, szReason, sizeof szReason, &nNeeded) != SHELVER_OK ||
      nCode != SHELVER_OK || nNeeded != 1) {
    printf("FAILED: last failure\n");
    return 1;
  }
  printf("linked host ok\n");
  return 0;
}
