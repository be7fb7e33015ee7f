// The command's library loader binds the library itself.
#include <dlfcn.h>

void *Load(const char *pszFile) { return dlopen(pszFile, RTLD_NOW); }
