// The backend calls the system: platform/ is not checked.
#include <fcntl.h>
#include <unistd.h>

int OpenFile(const char *pszPath) { return open(pszPath, O_RDONLY); }
